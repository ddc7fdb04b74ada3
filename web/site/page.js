// The page plays the part of a console: it shows what the game writes as
// text, hands the game a line when it reads and a key when it pauses, and
// lets the browser do the line editing.  Everything else is the game's.
'use strict';

(function () {
  const SIZES = [0.75, 0.875, 1, 1.125, 1.25, 1.5, 1.75, 2, 2.5, 3];
  const STORED_SIZE = 'eskerwyn.textSize';
  const { KEY, start: startGame } = window.eskerwynContract;

  // The manifest (for installing the page as an app) is a site's: opened
  // from disk, a browser refuses to fetch it, and says so in its console.
  if (/^https?:$/.test(location.protocol)) {
    const link = document.createElement('link');
    link.rel = 'manifest';
    link.href = document.querySelector('meta[name="eskerwyn-manifest"]').content;
    document.head.append(link);
  }
  // Earlier screens kept above the current one for scrolling back.
  const EARLIER_KEPT = 50;
  // Shift, Ctrl, Alt, Meta and the lock keys alone are no key press.
  const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta',
    'OS', 'Super', 'Hyper', 'Fn', 'CapsLock', 'NumLock', 'ScrollLock']);
  // Keys that scroll a screen taller than the window.
  const SCROLLING = new Set(['PageUp', 'PageDown', 'ArrowUp', 'ArrowDown',
    'ArrowLeft', 'ArrowRight', 'Home', 'End']);

  const body = document.body;
  const earlier = document.getElementById('earlier');
  const screen = document.getElementById('screen');
  // The game's text, in a block of its own before the answer field: text
  // that comes never moves the field within the screen, so a screen
  // reader does not take the focus to have moved away from it.
  const screenText = document.getElementById('screen-text');
  const answer = document.getElementById('answer');
  const status = document.getElementById('status');
  const ended = document.getElementById('ended');
  let newGame = document.getElementById('new-game');
  const question = document.getElementById('question');
  const spoken = document.getElementById('spoken');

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

  // Storage may be off, for a page opened from disk above all: the size
  // then holds for this visit only.
  function stored(key) {
    try {
      return window.localStorage.getItem(key);
    } catch (error) {
      return null;
    }
  }
  function store(key, value) {
    try {
      window.localStorage.setItem(key, value);
    } catch (error) {
      // kept for this visit only
    }
  }
  function forget(key) {
    try {
      window.localStorage.removeItem(key);
    } catch (error) {
      // nothing was kept
    }
  }

  let size = SIZES.indexOf(Number(stored(STORED_SIZE)));
  if (size < 0) {
    size = SIZES.indexOf(1);
  }
  function applySize() {
    document.documentElement.style.setProperty('--scale', String(SIZES[size]));
  }
  function resize(step) {
    size = Math.min(SIZES.length - 1, Math.max(0, size + step));
    store(STORED_SIZE, String(SIZES[size]));
    applySize();
  }
  document.getElementById('smaller').addEventListener('click', () => resize(-1));
  document.getElementById('larger').addEventListener('click', () => resize(1));
  applySize();

  // The focus belongs to the game.  A control clicked or tapped gives it
  // back to the answer when the game waits for a line; one reached with
  // the keyboard keeps it (its Enter and Space still press it), so that
  // Tab goes on from there.
  const controls = document.getElementById('controls');
  function answerHasFocus() {
    if (document.body.dataset.state === 'line' &&
        document.activeElement !== answer) {
      answer.focus({ preventScroll: true });
    }
  }
  controls.addEventListener('click', (event) => {
    // detail is 0 for a button pressed with Enter or Space.
    if (event.detail > 0 && event.target.id !== 'new-game') {
      answerHasFocus();
    }
  });
  // How the focus came to a control: by a pointer, or with Tab.
  let pointed = false;
  controls.addEventListener('pointerdown', () => { pointed = true; });
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Tab') {
      pointed = false;
    }
  }, true);
  function usingControlByKeyboard() {
    return document.activeElement instanceof HTMLButtonElement && !pointed;
  }

  // The answer field's description is the question it answers, the
  // screen's last line, so that coming back to the field says what is
  // asked.  A description that changes under the focus is read out, and
  // the question is read already with the new text: while the field has
  // the focus it is brought up to date when the focus leaves.
  let asked = '';
  const answerFocused = () => document.activeElement === answer &&
    document.hasFocus();
  function describeAnswer() {
    if (question.textContent !== asked) {
      question.textContent = asked;
    }
  }
  answer.addEventListener('blur', describeAnswer);

  // The state for tests and styles: 'line' while the game waits for a
  // line, 'key' at a pause, 'running', 'ended'; `waits` counts the waits.
  let waits = 0;
  function setState(state) {
    if (state === 'line' || state === 'key') {
      waits += 1;
      body.dataset.waits = String(waits);
      if (state === 'line') {
        const text = screens[screens.length - 1];
        asked = text.slice(text.lastIndexOf('\n') + 1).trim();
        if (!answerFocused()) {
          describeAnswer();
        }
      }
      speak();
    }
    body.dataset.state = state;
  }

  // What a screen reader hears: each wait, the game's text since the
  // last one (or since the screen began), once, in a live region of its
  // own.  The screen itself is not live, so the player's echoed answer
  // and the answer field are never read out as new text.
  let unspoken = '';
  function speak() {
    const text = unspoken.replace(/\s+$/, '');
    unspoken = '';
    if (text === '') {
      return;
    }
    const entry = document.createElement('p');
    entry.textContent = text;
    spoken.replaceChildren(entry);
  }
  // Heard, it goes: reading the page later finds the text once, on the
  // screen.
  document.addEventListener('keydown', () => spoken.replaceChildren(), true);
  screen.addEventListener('pointerdown', () => spoken.replaceChildren(), true);

  // The paragraph the game's text goes into while it flows (contract.js:
  // flow), or null.
  let flowing = null;

  // Where the column cannot hold the game's 80 columns, its paragraphs
  // flow (page.css): a phone turned, a window resized, the text size
  // changed.  The measure is 80 columns of the page's own font.
  const view = document.getElementById('view');
  const columns = document.createElement('span');
  columns.className = 'columns';
  columns.setAttribute('aria-hidden', 'true');
  view.prepend(columns);
  function measureColumns() {
    view.classList.toggle('narrow',
      columns.getBoundingClientRect().width >
        screen.getBoundingClientRect().width + 0.5);
  }
  new ResizeObserver(measureColumns).observe(columns);
  new ResizeObserver(measureColumns).observe(screen);
  measureColumns();

  // The hint to tap, fixed over the foot of the window at a pause, must
  // never cover the last line: the screen keeps room as tall as the hint
  // is, whatever the text size and however often it wraps.
  const hint = document.getElementById('hint');
  new ResizeObserver(() => {
    const height = hint.getBoundingClientRect().height;
    if (height > 0) {
      screen.style.setProperty('--hint-room', `${Math.ceil(height)}px`);
    }
  }).observe(hint);

  // The screens of this game as shown, the current one last.
  let screens = [''];
  let screenDone = false;
  // The page comes with the title screen as the game writes it, to show
  // while the game loads; the game's first write replaces it.
  let placeholder = true;
  const decoder = new TextDecoder();

  function clearScreen() {
    screenText.replaceChildren();
  }

  // The game's first text, or its first paragraph, takes the title's
  // place.
  function leavePlaceholder() {
    if (placeholder) {
      placeholder = false;
      clearScreen();
    }
  }

  function startScreen() {
    // The finished screen's own nodes move up: its paragraphs flow there
    // as they did here.
    const old = document.createElement('div');
    old.append(...screenText.childNodes);
    earlier.append(old);
    unspoken = '';
    while (earlier.childElementCount > EARLIER_KEPT) {
      earlier.firstElementChild.remove();
    }
    clearScreen();
    screens.push('');
    screenDone = false;
    screen.scrollIntoView({ block: 'start' });
  }

  // The game's text, and the player's echoed answers, in order.  The
  // screen that a clear or a form feed (the game's mark of a screen's end
  // where nothing was cleared) ended gives way when text comes.
  function show(text) {
    leavePlaceholder();
    const parts = text.split('\f');
    parts.forEach((part, i) => {
      if (i > 0) {
        screenDone = true;
      }
      if (part === '') {
        return;
      }
      if (screenDone) {
        startScreen();
      }
      screens[screens.length - 1] += part;
      const text = document.createTextNode(part);
      if (flowing) {
        flowing.append(text);
      } else {
        screenText.append(text);
      }
    });
  }

  // A word of dots or stops (the ". . ." of the pause prompt) never
  // starts a line: it is kept in one box with the word before it, which
  // still breaks where even that word alone is wider than the line.
  function keepStopsWithTheirWord(span) {
    for (const node of [...span.childNodes]) {
      if (!(node instanceof Text)) {
        continue;
      }
      // From the last match back, so that each split leaves the earlier
      // ones where they were.
      for (const match of [...node.data.matchAll(/\S+(?: +[.,;:!?]+)+/g)]
        .reverse()) {
        const kept = node.splitText(match.index);
        kept.splitText(match[0].length);
        const box = document.createElement('span');
        box.className = 'kept';
        kept.replaceWith(box);
        box.append(kept);
      }
    }
  }

  // A paragraph of narration, or the pause prompt: where the column is
  // narrower than the game's 80, its lines flow as one text (page.css).
  // Its text stays the game's, line ends included; the line end that ends
  // it stands after it, where it still ends the line.
  function flow(on) {
    if (on) {
      leavePlaceholder();
      if (screenDone) {
        startScreen();
      }
      flowing = document.createElement('span');
      flowing.className = 'flow';
      screenText.append(flowing);
      return;
    }
    const last = flowing?.lastChild;
    if (last instanceof Text && last.data.endsWith('\n')) {
      last.splitText(last.data.length - 1);
      screenText.append(flowing.lastChild);
    }
    keepStopsWithTheirWord(flowing);
    flowing = null;
  }

  // A finished line waits here, as bytes, until the game reads it; null
  // is the end of input.
  const encoder = new TextEncoder();
  const lines = [];
  let lineWaiter = null;
  let keyWaiter = null;
  let game = null;

  function handOver(line) {
    lines.push(line);
    const wake = lineWaiter;
    lineWaiter = null;
    wake?.();
  }

  // Enter: the line is echoed after its prompt, as a terminal echoes it.
  function enter(text) {
    echo(text + '\n');
    handOver(encoder.encode(text + '\n'));
  }

  // Ctrl-D: on an empty line the end of input; after some letters, as at
  // a terminal, they are handed over as they stand.
  function endOfInput() {
    const text = answer.value;
    answer.value = '';
    if (text !== '') {
      echo(text);
      handOver(encoder.encode(text));
      return;
    }
    handOver(null);
  }

  function screenEnds() {
    screenDone = true;
  }

  function endPause(key) {
    const wake = keyWaiter;
    keyWaiter = null;
    wake?.(key);
  }

  function screenIsTallerThanWindow() {
    return screen.getBoundingClientRect().height > window.innerHeight;
  }

  // Whether the end of the screen's text (where the answer field stands)
  // is still below the window.
  function textBelowWindow() {
    return answer.getBoundingClientRect().bottom > window.innerHeight;
  }

  // The page scrolls itself, wherever the focus is: a text field would
  // take the arrows for its caret.
  function scrollFor(key) {
    const line = parseFloat(getComputedStyle(screen).lineHeight) || 20;
    const page = Math.max(line, window.innerHeight - 3 * line);
    const top = screen.getBoundingClientRect().top + window.scrollY;
    const moves = {
      PageUp: -page, PageDown: page, ArrowUp: -line, ArrowDown: line,
      ArrowLeft: 0, ArrowRight: 0,
    };
    if (key === 'Home') {
      window.scrollTo(0, top);
    } else if (key === 'End') {
      window.scrollTo(0, document.documentElement.scrollHeight);
    } else {
      window.scrollBy(0, moves[key]);
    }
  }

  document.addEventListener('keydown', (event) => {
    const ctrlD = event.ctrlKey && !event.altKey && !event.metaKey &&
      (event.key === 'd' || event.key === 'D');
    if (keyWaiter) {
      const onButton = event.target instanceof HTMLButtonElement &&
        (event.key === 'Enter' || event.key === ' ');
      // A phone keyboard's or an input method's key types through the
      // field's input event instead.
      const typing = event.isComposing || event.key === 'Unidentified' ||
        event.key === 'Process';
      if (MODIFIERS.has(event.key) || event.key === 'Tab' || onButton ||
          typing) {
        return;
      }
      event.preventDefault();
      if (SCROLLING.has(event.key) && screenIsTallerThanWindow()) {
        scrollFor(event.key);
        return;
      }
      // Space reads on, as in a pager, until the end of the text is in
      // view; only then does it go on.  Shift and Space read back.
      const space = event.key === ' ' && !event.ctrlKey && !event.altKey &&
        !event.metaKey;
      if (space && screenIsTallerThanWindow() &&
          (event.shiftKey || textBelowWindow())) {
        scrollFor(event.shiftKey ? 'PageUp' : 'PageDown');
        return;
      }
      endPause(ctrlD ? KEY.INPUT_ENDED : KEY.PRESSED);
      return;
    }
    // A letter typed while a control has the focus, when the game waits
    // for a line, is the answer's.
    if (event.target !== answer && document.body.dataset.state === 'line' &&
        event.key.length === 1 && event.key !== ' ' && !event.ctrlKey &&
        !event.altKey && !event.metaKey && !event.isComposing) {
      event.preventDefault();
      answer.focus({ preventScroll: true });
      answer.setRangeText(event.key, answer.selectionStart ?? answer.value.length,
        answer.selectionEnd ?? answer.value.length, 'end');
      return;
    }
    if (event.target !== answer || event.isComposing) {
      return;
    }
    if (event.key === 'Enter') {
      event.preventDefault();
      const text = answer.value;
      answer.value = '';
      enter(text);
    } else if (ctrlD) {
      event.preventDefault();
      endOfInput();
    }
  });

  // A phone's keyboard may type without a key the page can stop: at a
  // pause that letter is the key, and is not kept.
  answer.addEventListener('input', () => {
    if (keyWaiter && answer.value !== '') {
      answer.value = '';
      endPause(KEY.PRESSED);
    }
  });

  // A paste types its lines one after another, as into a terminal: each
  // line end is an Enter.  At a pause its first letter is the key.
  // A plain line pasted at a menu is the browser's own paste.
  answer.addEventListener('paste', (event) => {
    const pasted = event.clipboardData?.getData('text/plain') || '';
    let text = pasted.replace(/[\0-\x08\x0b-\x0c\x0e-\x1f\x7f]/g, '');
    if (text === '' || (!keyWaiter && text === pasted &&
        !/[\r\n]/.test(text))) {
      return;
    }
    event.preventDefault();
    if (keyWaiter) {
      text = text.slice(Array.from(text)[0].length);
      endPause(KEY.PRESSED);
    }
    const start = answer.selectionStart ?? answer.value.length;
    const end = answer.selectionEnd ?? start;
    const before = answer.value.slice(0, start);
    const after = answer.value.slice(end);
    const parts = text.split(/\r\n|\r|\n/);
    const last = parts.pop();
    parts.forEach((part, i) => enter((i === 0 ? before : '') + part));
    const kept = (parts.length === 0 ? before : '') + last;
    answer.value = kept + after;
    answer.setSelectionRange(kept.length, kept.length);
  });

  // A click or a tap on the screen ends a pause; anywhere there, it
  // brings the focus back to the answer.
  screen.addEventListener('pointerdown', (event) => {
    if (keyWaiter) {
      event.preventDefault();
      endPause(KEY.PRESSED);
    }
    answer.focus({ preventScroll: true });
  });

  // Long runs of type-ahead must not hold the page: the browser gets its
  // turn now and then.
  let lastYield = performance.now();
  function breathe() {
    if (performance.now() - lastYield < 16) {
      return null;
    }
    return new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        lastYield = performance.now();
        resolve();
      };
      channel.port2.postMessage(0);
    });
  }

  // The bytes of one character typed ahead, as a terminal's pause takes
  // one whole key: a UTF-8 letter is one key.
  function oneKeyOf(bytes) {
    const lead = bytes[0];
    const length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    return Math.min(length, bytes.length);
  }

  // The game under way, kept in this browser for this site alone: what
  // the page handed the game and echoed, in order.  The game has no chance
  // in it, so handing the same again, without waits, brings back the same
  // screens.  Each entry is one of
  //   ['l', a line's bytes as char codes 0-255, '' at the end of input]
  //   ['k', KEY.PRESSED or KEY.INPUT_ENDED]
  //   ['e', the echo of a typed line, how much the game had written then]
  const STORED_GAME = 'eskerwyn.game';
  const VERSION = document.getElementById('version').textContent.trim();
  const LONGEST_KEPT = 4 * 1024 * 1024;
  const LONGEST_ECHO = 64 * 1024;
  let kept = [];
  let replaying = [];
  // The bytes the game has written in this game so far.
  let written = 0;

  function echo(text) {
    show(text);
    kept.push(['e', text, written]);
  }

  function keepGame() {
    if (kept.length === 0) {
      return;
    }
    const text = JSON.stringify({ version: VERSION, kept });
    if (text.length > LONGEST_KEPT) {
      forget(STORED_GAME);
    } else {
      store(STORED_GAME, text);
    }
  }

  const keptEntry = (e) => Array.isArray(e) &&
    ((e.length === 2 && e[0] === 'l' && typeof e[1] === 'string' &&
      e[1].length <= 4096 && /^[\0-\xff]*$/.test(e[1])) ||
     (e.length === 2 && e[0] === 'k' &&
      (e[1] === KEY.PRESSED || e[1] === KEY.INPUT_ENDED)) ||
     (e.length === 3 && e[0] === 'e' && typeof e[1] === 'string' &&
      e[1] !== '' && e[1].length <= LONGEST_ECHO && Number.isSafeInteger(e[2]) &&
      e[2] >= 0));

  // The kept game's entries (none where none is kept), or null and why
  // not: anything at all may be stored under the name (an older
  // version's game, a damaged entry).
  function keptGame() {
    const text = stored(STORED_GAME);
    if (text === null) {
      return { entries: [], why: null };
    }
    let game = null;
    try {
      game = text.length <= LONGEST_KEPT ? JSON.parse(text) : null;
    } catch (error) {
      game = null;
    }
    if (game === null || typeof game !== 'object' ||
        !Array.isArray(game.kept) || !game.kept.every(keptEntry)) {
      return { entries: null, why: 'could not be read' };
    }
    if (game.version !== VERSION) {
      return { entries: null, why: 'was played with another version' };
    }
    // Lines echoed but never read are lost with the page, as they would
    // be at a terminal closed.
    const entries = game.kept.slice();
    while (entries.length > 0 && entries[entries.length - 1][0] === 'e') {
      entries.pop();
    }
    return { entries, why: null };
  }

  // The echoes that came before the game went on from where it is now.
  function replayEchoes() {
    while (replaying.length > 0 && replaying[0][0] === 'e' &&
           replaying[0][2] <= written) {
      echo(replaying.shift()[1]);
    }
  }

  // The next thing handed to the game in the kept one, or null where it
  // does not play back: a new game then begins, with a word why.
  function replayed(kind) {
    replayEchoes();
    const entry = replaying.shift();
    if (entry === undefined || entry[0] !== kind) {
      cannotReplay('did not play back');
      return null;
    }
    kept.push(entry);
    replayEchoes();
    return entry[1];
  }

  // The kept game did not play back as it was: it is dropped, and a new
  // game begins.
  function cannotReplay(why) {
    forget(STORED_GAME);
    start(`The game kept from your last visit ${why}, so a new game has begun.`);
  }

  // Between waits the game may be left: the page kept where it was.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') {
      keepGame();
    }
  });
  window.addEventListener('pagehide', keepGame);

  // What the page gives the game (contract.js).
  function pageFor(generation) {
    const current = () => generation === game?.generation;
    // A game that "New game" replaced waits here for ever, and goes.
    const abandoned = () => new Promise(() => {});
    return {
      write(bytes) {
        if (current()) {
          written += bytes.length;
          const text = decoder.decode(bytes, { stream: true });
          show(text);
          unspoken += text;
        }
      },
      writeError(bytes) {
        showError(new TextDecoder().decode(bytes).trimEnd());
      },
      clear() {
        if (current()) {
          screenEnds();
        }
      },
      flow(on) {
        if (current()) {
          flow(on);
        }
      },
      async readLine(size) {
        await breathe();
        if (!current()) {
          return abandoned();
        }
        if (replaying.length > 0) {
          const text = replayed('l');
          if (text === null || text.length > size) {
            return abandoned();
          }
          return Uint8Array.from(text, (c) => c.charCodeAt(0));
        }
        if (lines.length === 0) {
          keepGame();
          setState('line');
          if (!usingControlByKeyboard()) {
            answerHasFocus();
          }
          answer.scrollIntoView({ block: 'nearest' });
          await new Promise((resolve) => { lineWaiter = resolve; });
          setState('running');
        }
        const line = lines[0];
        if (line === null) {
          kept.push(['l', '']);
          return new Uint8Array(0);
        }
        const part = line.subarray(0, size);
        if (part.length === line.length) {
          lines.shift();
        } else {
          lines[0] = line.subarray(size);
        }
        kept.push(['l', String.fromCharCode(...part)]);
        return part;
      },
      async waitForKey() {
        await breathe();
        if (!current()) {
          return abandoned();
        }
        if (replaying.length > 0) {
          const key = replayed('k');
          return key === null ? abandoned() : key;
        }
        const key = await nextKey();
        kept.push(['k', key]);
        return key;
      },
    };
  }

  // The key that ends a pause: typed ahead, or waited for.
  async function nextKey() {
    // Typed ahead: the first key waiting ends the pause, as at a
    // terminal; an end of input typed ahead ends the input.
    if (lines.length > 0) {
      if (lines[0] === null) {
        return KEY.INPUT_ENDED;
      }
      lines[0] = lines[0].subarray(oneKeyOf(lines[0]));
      if (lines[0].length === 0) {
        lines.shift();
      }
      return KEY.PRESSED;
    }
    if (answer.value !== '') {
      answer.value = answer.value.slice(Array.from(answer.value)[0].length);
      return KEY.PRESSED;
    }
    keepGame();
    setState('key');
    const key = await new Promise((resolve) => { keyWaiter = resolve; });
    setState('running');
    return key;
  }

  // "Save transcript": every screen so far, a form feed between screens.
  document.getElementById('save').addEventListener('click', () => {
    const text = screens.join('\f');
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text],
      { type: 'text/plain;charset=utf-8' }));
    link.download = 'eskerwyn-transcript.txt';
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  });

  // Once what was changed has been drawn, and a screen reader told.
  const afterFrame = () => new Promise((resolve) =>
    requestAnimationFrame(() => setTimeout(resolve, 0)));

  let generations = 0;
  // A new game, or the kept one played back (`entries`); `notice` is a
  // word for the player about what happened to the kept one.
  async function play(notice = '', entries = []) {
    const generation = ++generations;
    game = { generation };
    kept = [];
    replaying = entries.slice();
    written = 0;
    lines.length = 0;
    lineWaiter = null;
    keyWaiter = null;
    earlier.replaceChildren();
    flowing = null;
    if (!placeholder) {
      clearScreen();
    }
    screens = [''];
    screenDone = false;
    answer.value = '';
    status.textContent = notice;
    status.className = '';
    ended.textContent = '';
    spoken.replaceChildren();
    unspoken = '';
    asked = '';
    question.textContent = '';
    setState('running');
    // A new game starts at the top of the page, its title in full.
    window.scrollTo(0, 0);
    answer.focus({ preventScroll: true });
    const { exited } = await startGame(window.createEskerwyn,
      pageFor(generation), { printErr: (text) => showError(text) });
    const exitStatus = await exited;
    if (game.generation !== generation) {
      return;
    }
    // A game that has ended is not taken up again.
    forget(STORED_GAME);
    kept = [];
    // What came after the last wait, then the end, said once: by the
    // live region for the story, by New game's description for the end
    // as the focus comes to it.
    speak();
    ended.textContent = exitStatus === 0
      ? 'The game has ended.'
      : 'The game has ended with an error.';
    markLastPauseAnswered();
    // A description that changes as the focus comes is read twice (once
    // with the focus, once as a change, in Chromium): the focus goes to a
    // New game made afresh, which is described from the start.
    const fresh = newGame.cloneNode(true);
    newGame.replaceWith(fresh);
    newGame = fresh;
    newGame.focus({ preventScroll: true });
    // The answer field goes a frame after the focus has left it: a
    // screen reader that finds its focus gone looks for it in the text
    // nearby, and reads the last text again there, as if typed (Orca in
    // Firefox).
    await afterFrame();
    if (game.generation !== generation) {
      return;
    }
    setState('ended');
    // The end in view at once, without scrolling: the last lines, then
    // the word that the game has ended, then the way to start again.
    newGame.scrollIntoView({ block: 'nearest' });
  }

  // The last screen's pause prompt was answered (or the input ended): it
  // shows as such, not as a question still waiting.  Its text stays the
  // game's.
  function markLastPauseAnswered() {
    let last = screenText.lastChild;
    while (last instanceof Text && last.data.trim() === '') {
      last = last.previousSibling;
    }
    if (last instanceof HTMLElement &&
        /^Press any key to continue \. \. \.\n?$/.test(last.textContent)) {
      last.classList.add('answered');
    }
  }

  function start(notice, entries) {
    play(notice, entries)
      .catch((error) => showError(String(error && error.stack || error)));
  }
  // "New game" starts afresh and forgets the kept one.
  controls.addEventListener('click', (event) => {
    if (event.target.id === 'new-game') {
      forget(STORED_GAME);
      start();
    }
  });

  // Offline play after one visit, where a site can have a service worker.
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    navigator.serviceWorker.register('sw.js').catch((error) => {
      console.warn('eskerwyn: no offline play:', error);
    });
  }
  // The title is on the page already: it is drawn before the game loads.
  // A game under way when the page was left is taken up where it was.
  afterFrame().then(() => {
    const { entries, why } = keptGame();
    if (why !== null) {
      cannotReplay(why);
    } else {
      start('', entries);
    }
  });
})();
