// What a screen reader hears: each wait, the game's text since the last
// one (or since the screen began), once, in a live region of its own.
// The region has no role: read through later, empty, it says nothing.
// The screen itself is not live, so the player's echoed answer and the
// answer field are never read out as new text.  And the answer field's
// description: the question it answers.
'use strict';

(function (root) {
  // A screen reader drops what it has not begun to say when a key is
  // pressed (Orca waits a tenth of a second before it speaks, and
  // flushes what waits at a key).  A key reaches the screen reader
  // before the page, so keys typed ahead that the page has had are no
  // danger to a text given after them: the text waits a moment after
  // each key, and goes with the next where the keys go on.  A text that
  // a key may still have cut short is said again before the next, in
  // order.  One that had its time goes with the next key, so that
  // reading the page later finds the text once, on the screen.
  const HOLD_MS = 250;
  const CUT_SHORT_MS = 150;
  const LATE_MS = 50;

  // When the live region (`spoken`) is given what, as keys come: no more
  // of the page than the region, its clock and timers, so that node's
  // tests run it on a clock of their own.  data-holding says, for the
  // tests, that some text is still to come.
  function timing(spoken) {
    let said = null;
    let saidAt = 0;
    let cutShort = '';
    let lastKey = -Infinity;
    let held = '';
    let holding = 0;
    let dueAt = 0;

    // A page that runs late is handed its keys late too: a hold that ends
    // late is held again, until one ends on time.
    function ended() {
      if (performance.now() - dueAt > LATE_MS) {
        lastKey = performance.now();
      }
      settle();
    }
    // What is held is given once no key has come for a moment, or at
    // once (`atOnce`).
    function settle(atOnce) {
      clearTimeout(holding);
      const wait = lastKey + HOLD_MS - performance.now();
      dueAt = performance.now() + wait;
      holding = held !== '' && !atOnce && wait > 0 ? setTimeout(ended, wait) : 0;
      spoken.toggleAttribute('data-holding', holding !== 0);
      if (!holding && held !== '') {
        const entry = document.createElement('p');
        entry.textContent = held;
        // The one before stays a while: a screen reader behind the page
        // may not have read it yet.
        while (spoken.childElementCount > 1) {
          spoken.firstElementChild.remove();
        }
        spoken.append(entry);
        said = held;
        saidAt = performance.now();
        held = '';
      }
    }

    return {
      // A key pressed at `pressedAt` (when the browser knows, not when
      // the page got to it: a busy page takes keys late).  One pressed
      // before the text was given reached the screen reader first.
      key(pressedAt) {
        // A hold under way runs on from here when its timer comes.
        lastKey = performance.now();
        if (said === null || pressedAt < saidAt) {
          return;
        }
        if (pressedAt - saidAt < CUT_SHORT_MS) {
          cutShort = said;
        } else {
          spoken.replaceChildren();
        }
        said = null;
      },
      // A wait, with what came since the last one; the end (`atOnce`)
      // says it at once, as no key can follow.
      wait(text, atOnce) {
        held = [held, cutShort, text.replace(/\s+$/, '')]
          .filter((part) => part !== '').join('\n\n');
        cutShort = '';
        settle(atOnce);
      },
      reset() {
        spoken.replaceChildren();
        held = '';
        settle();
        said = null;
        cutShort = '';
      },
    };
  }

  function create({ spoken, question, answer, screen }) {
    let unspoken = '';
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

    const rule = timing(spoken);
    const keyPressed = (event) => rule.key(event.timeStamp);
    document.addEventListener('keydown', keyPressed, true);
    screen.addEventListener('pointerdown', keyPressed, true);

    return {
      // The game's text, to be heard at the next wait.
      add(text) { unspoken += text; },
      // A new screen: what the last one did not say goes with it.
      drop() { unspoken = ''; },
      // A wait: what came since the last one is said, a moment after the
      // last key; at the end (`atOnce`), at once.
      speak(atOnce = false) {
        rule.wait(unspoken, atOnce);
        unspoken = '';
      },
      // The game asks `text` of the answer field.
      ask(text) {
        asked = text;
        if (!answerFocused()) {
          describeAnswer();
        }
      },
      reset() {
        rule.reset();
        unspoken = '';
        asked = '';
        question.textContent = '';
      },
    };
  }

  root.eskerwynAnnounce = Object.freeze({ create, timing });
})(this);
