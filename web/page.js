// The page plays the part of a terminal and nothing more: it draws what
// the game writes, edits the line being typed, and hands the game a line
// when it reads and a key when it pauses.  Everything else is the game's.
'use strict';

(function () {
  const COLUMNS = 80;
  const FONT = 'monospace';
  const STORED_READER = 'eskerwyn.screenReader';

  const body = document.body;
  const status = document.getElementById('status');
  const newGame = document.getElementById('new-game');
  const readerSwitch = document.getElementById('screen-reader');
  const element = document.getElementById('terminal');

  // An error in the page is shown in the page, never swallowed.
  function showError(text) {
    status.textContent = 'Something went wrong: ' + text;
    status.className = 'error';
    console.error(text);
  }
  window.addEventListener('error', (event) => {
    showError(String(event.message || event.error));
  });
  window.addEventListener('unhandledrejection', (event) => {
    showError(String((event.reason && event.reason.stack) || event.reason));
  });

  function storedReaderChoice() {
    try {
      return window.localStorage.getItem(STORED_READER) === '1';
    } catch (error) {
      return false;  // storage may be off for pages opened from disk
    }
  }

  function storeReaderChoice(on) {
    try {
      window.localStorage.setItem(STORED_READER, on ? '1' : '0');
    } catch (error) {
      // The switch still works for this visit.
    }
  }

  const term = new window.Terminal({
    cols: COLUMNS,
    rows: 24,
    convertEol: true,
    fontFamily: FONT,
    scrollback: 1000,
    screenReaderMode: storedReaderChoice(),
  });
  term.open(element);
  readerSwitch.checked = term.options.screenReaderMode;
  readerSwitch.addEventListener('change', () => {
    term.options.screenReaderMode = readerSwitch.checked;
    storeReaderChoice(readerSwitch.checked);
    term.focus();
  });

  // 80 columns always fit: the font follows the window's width, the rows
  // its height.
  function fit() {
    const context = document.createElement('canvas').getContext('2d');
    context.font = '100px ' + FONT;
    const cellRatio = context.measureText('W').width / 100;
    const width = element.clientWidth;
    const size = Math.max(4, Math.floor((width * 0.97) / (COLUMNS * cellRatio)));
    term.options.fontSize = size;
    const rows = Math.max(10, Math.floor(element.clientHeight / (size * 1.2)));
    term.resize(COLUMNS, rows);
  }
  window.addEventListener('resize', fit);
  fit();

  // The state for the tests, set once the terminal has drawn all that was
  // written before it.
  let waits = 0;
  function setState(state) {
    const counts = state === 'line' || state === 'key';
    term.write('', () => {
      window.requestAnimationFrame(() => {
        if (counts) {
          waits += 1;
          body.dataset.waits = String(waits);
        }
        body.dataset.state = state;
      });
    });
  }

  // Long runs of type-ahead must not hold the page: hand the browser its
  // turn now and then.
  let lastYield = performance.now();
  function yieldNow() {
    return new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve();
      channel.port2.postMessage(0);
    });
  }
  async function breathe() {
    if (performance.now() - lastYield > 16) {
      await yieldNow();
      lastYield = performance.now();
    }
  }

  // The line discipline of a terminal: what is typed is echoed and edited
  // until Enter; finished lines wait in order for the game's reads.
  const encoder = new TextEncoder();
  let editing = '';
  const lines = [];    // Uint8Array each, or null for the end of input
  let lineWaiter = null;
  let keyWaiter = null;
  let lastWasCarriageReturn = false;
  let game = null;

  // Wakes the game's read, or its pause (true if one was waiting).
  function wakeLineReader() {
    const wake = lineWaiter;
    lineWaiter = null;
    wake?.();
  }
  function wakePause() {
    const wake = keyWaiter;
    keyWaiter = null;
    wake?.();
    return wake !== null;
  }

  // A finished line, or null for the end of input.
  function handOver(line) {
    lines.push(line);
    wakeLineReader();
  }

  function finishLine(text) {
    handOver(encoder.encode(text));
  }

  function endOfInput() {
    if (editing !== '') {
      // As at a terminal, Ctrl-D after some letters hands them over.
      const text = editing;
      editing = '';
      finishLine(text);
      return;
    }
    handOver(null);
  }

  function typeIntoLine(data) {
    let echo = '';
    for (const c of data) {
      const enter = c === '\r' || (c === '\n' && !lastWasCarriageReturn);
      lastWasCarriageReturn = c === '\r';
      if (enter) {
        echo += '\r\n';
        const text = editing + '\n';
        editing = '';
        finishLine(text);
      } else if (c === '\n') {
        // The line feed of a pasted CR LF: its Enter has been counted.
      } else if (c === '\x7f' || c === '\b') {
        if (editing !== '') {
          editing = Array.from(editing).slice(0, -1).join('');
          echo += '\b \b';
        }
      } else if (c === '\x04') {
        if (echo !== '') {
          term.write(echo);
          echo = '';
        }
        endOfInput();
      } else if (c === '\t' || c >= ' ') {
        editing += c;
        echo += c;
      }
    }
    if (echo !== '') {
      term.write(echo);
    }
  }

  function onData(data) {
    // One key ends the pause, unechoed: a whole escape sequence, or the
    // first letter of what came (the rest of a paste is typed on).
    if (wakePause()) {
      if (data.startsWith('\x1b')) {
        return;
      }
      data = data.slice(Array.from(data)[0].length);
    }
    // A key the page does not know (an arrow, a function key) is no letter.
    if (data.startsWith('\x1b')) {
      return;
    }
    typeIntoLine(data);
  }
  term.onData(onData);

  // At a pause every key counts, even one that types nothing; Shift, Ctrl
  // and Alt alone are no key, as on the Windows console.
  const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta',
    'CapsLock', 'NumLock', 'ScrollLock', 'OS', 'Fn', 'Hyper', 'Super']);
  term.attachCustomKeyEventHandler((event) => {
    if (event.type !== 'keydown' || !keyWaiter || MODIFIERS.has(event.key)) {
      return true;
    }
    wakePause();
    event.preventDefault();
    return false;
  });
  // A touch screen has no keys until its keyboard opens: a tap continues.
  element.addEventListener('pointerdown', () => {
    term.focus();
    wakePause();
  });

  // What the game's platform layer calls (src/platform_web.cpp).
  const pageForGame = {
    write(bytes) {
      term.write(bytes);
    },
    async readLine(buffer, size) {
      await breathe();
      if (lines.length === 0) {
        setState('line');
        await new Promise((resolve) => { lineWaiter = resolve; });
        setState('running');
      }
      const line = lines[0];
      if (line === null) {
        return 0;
      }
      const part = line.subarray(0, size);
      game.HEAPU8.set(part, buffer);
      if (part.length === line.length) {
        lines.shift();
      } else {
        lines[0] = line.subarray(size);
      }
      return part.length;
    },
    async waitForKey() {
      await breathe();
      // Typed ahead: the first character waiting ends the pause, as the
      // bytes typed ahead at a terminal do.
      if (lines.length > 0 && lines[0] !== null) {
        lines[0] = lines[0].subarray(1);
        if (lines[0].length === 0) {
          lines.shift();
        }
        return 1;
      }
      if (editing !== '') {
        editing = Array.from(editing).slice(1).join('');
        return 1;
      }
      setState('key');
      await new Promise((resolve) => { keyWaiter = resolve; });
      setState('running');
      return 1;
    },
  };

  async function play() {
    newGame.hidden = true;
    status.textContent = '';
    status.className = '';
    editing = '';
    lines.length = 0;
    term.reset();
    term.focus();
    game = await window.createEskerwyn({
      eskerwynPage: pageForGame,
      printErr: (text) => showError(text),
    });
    const exitStatus = await game.ccall('main', 'number', [], [],
      { async: true });
    term.write('', () => {
      status.textContent = exitStatus === 0
        ? 'The game has ended.'
        : 'The game has ended with an error.';
      newGame.hidden = false;
      setState('ended');
    });
  }

  newGame.addEventListener('click', () => {
    play().catch((error) => showError(String(error && error.stack || error)));
  });
  play().catch((error) => showError(String(error && error.stack || error)));
})();
