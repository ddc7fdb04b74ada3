// The player's side: the keyboard, a paste, a click or tap, and
// scrolling a tall screen at a pause.  Lines ended with Enter, ends of
// input and the keys that end pauses go to the feed (feed.js); what the
// keys mean is keys.js's.
'use strict';

(function (root) {
  const rules = root.eskerwynKeys;
  const { KEY } = root.eskerwynContract;
  const encoder = new TextEncoder();

  // `echo(text)` shows a line as a terminal echoes it; `waitsForLine()`:
  // the game waits for a line; `endUnseen()`: the end of what it waits at
  // is out of view.
  function create({ answer, screen, controls },
    { feed, echo, waitsForLine, endUnseen }) {
    // Enter: the line is echoed after its prompt, as a terminal echoes it.
    function enter(text) {
      echo(text + '\n');
      feed.give(encoder.encode(text + '\n'));
    }

    // Ctrl-D: on an empty line the end of input; after some letters, as
    // at a terminal, they are handed over as they stand.
    function endOfInput() {
      const text = answer.value;
      answer.value = '';
      if (text !== '') {
        echo(text);
        feed.give(encoder.encode(text));
        return;
      }
      feed.give(null);
    }

    // The focus belongs to the game.  A control clicked or tapped gives it
    // back to the answer when the game waits for a line; one reached with
    // the keyboard keeps it (its Enter and Space still press it), so that
    // Tab goes on from there.
    function answerHasFocus() {
      if (waitsForLine() && document.activeElement !== answer) {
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

    function screenIsTallerThanWindow() {
      return screen.getBoundingClientRect().height > window.innerHeight;
    }

    // A pause's end out of view, and more of the page to scroll to.
    function readOn() {
      return endUnseen() && window.scrollY + window.innerHeight <
        document.documentElement.scrollHeight - 1;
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

    function atPause(event) {
      // Enter and Space press a control reached with Tab; one clicked
      // holds the focus only by chance, and they go on with the game.
      const onButton = event.target instanceof HTMLButtonElement &&
        !pointed && (event.key === 'Enter' || event.key === ' ');
      if (rules.passesAPause(event) || onButton) {
        return;
      }
      event.preventDefault();
      if (rules.SCROLLING.has(event.key) && screenIsTallerThanWindow()) {
        scrollFor(event.key);
        return;
      }
      // Space reads on, as in a pager, until the end of the text is in
      // view; only then does it go on.  Shift and Space read back.
      if (rules.isSpace(event) &&
          (event.shiftKey ? screenIsTallerThanWindow() : readOn())) {
        scrollFor(event.shiftKey ? 'PageUp' : 'PageDown');
        return;
      }
      feed.press(rules.isEndOfInput(event) ? KEY.INPUT_ENDED : KEY.PRESSED);
    }

    document.addEventListener('keydown', (event) => {
      if (feed.atPause) {
        atPause(event);
        return;
      }
      // A letter typed while a control has the focus, when the game waits
      // for a line, is the answer's.
      if (event.target !== answer && waitsForLine() && rules.isLetter(event)) {
        event.preventDefault();
        answer.focus({ preventScroll: true });
        answer.setRangeText(event.key,
          answer.selectionStart ?? answer.value.length,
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
      } else if (rules.isEndOfInput(event)) {
        event.preventDefault();
        endOfInput();
      }
    });

    // A phone's keyboard may type without a key the page can stop: at a
    // pause that letter is the key, and is not kept.
    answer.addEventListener('input', () => {
      if (feed.atPause && answer.value !== '') {
        answer.value = '';
        feed.press(KEY.PRESSED);
      }
    });

    answer.addEventListener('paste', (event) => {
      const start = answer.selectionStart ?? answer.value.length;
      const pasted = rules.paste(event.clipboardData?.getData('text/plain') || '',
        feed.atPause, answer.value, start, answer.selectionEnd ?? start);
      if (pasted === null) {
        return;
      }
      event.preventDefault();
      if (pasted.endsPause) {
        feed.press(KEY.PRESSED);
      }
      pasted.lines.forEach(enter);
      answer.value = pasted.value;
      answer.setSelectionRange(pasted.caret, pasted.caret);
    });

    // A click or a tap on the screen ends a pause (where the end of the
    // text is out of view, it reads on first); anywhere there, it brings
    // the focus back to the answer.
    screen.addEventListener('pointerdown', (event) => {
      if (feed.atPause) {
        event.preventDefault();
        if (readOn()) {
          scrollFor('PageDown');
        } else {
          feed.press(KEY.PRESSED);
        }
      }
      answer.focus({ preventScroll: true });
    });

    return {
      answerHasFocus,
      // A control has the focus, reached with the keyboard.
      usingControlByKeyboard: () =>
        document.activeElement instanceof HTMLButtonElement && !pointed,
      // A key typed into the field before a pause: the pause's key.
      keyTypedAhead() {
        if (answer.value === '') {
          return null;
        }
        answer.value = answer.value.slice(Array.from(answer.value)[0].length);
        return KEY.PRESSED;
      },
    };
  }

  root.eskerwynInput = Object.freeze({ create });
})(this);
