// What a screen reader hears: each wait, the game's text since the last
// one (or since the screen began), once, in a live region of its own.
// The region has no role: read through later, empty, it says nothing.
// The screen itself is not live, so the player's echoed answer and the
// answer field are never read out as new text.  And the answer field's
// description: the question it answers.
'use strict';

(function (root) {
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

    // A screen reader drops what it has not begun to say when a key is
    // pressed (Orca waits a tenth of a second before it speaks, and
    // flushes what waits at a key): a text cut short so is said again
    // before the next, in order.  One that had its time goes with the
    // next key, so that reading the page later finds the text once, on
    // the screen.
    const CUT_SHORT_MS = 150;
    let said = null;
    let saidAt = 0;
    let cutShort = '';
    const hush = () => spoken.replaceChildren();
    // When the key was pressed, not when the page got to it: a busy page
    // takes keys late.
    function keyPressed(event) {
      if (said !== null && event.timeStamp - saidAt < CUT_SHORT_MS) {
        cutShort = said;
      } else {
        hush();
      }
      said = null;
    }
    document.addEventListener('keydown', keyPressed, true);
    screen.addEventListener('pointerdown', keyPressed, true);

    return {
      // The game's text, to be heard at the next wait.
      add(text) { unspoken += text; },
      // A new screen: what the last one did not say goes with it.
      drop() { unspoken = ''; },
      // A wait: what came since the last one is said.
      speak() {
        const text = [cutShort, unspoken.replace(/\s+$/, '')]
          .filter((part) => part !== '').join('\n\n');
        unspoken = '';
        cutShort = '';
        if (text === '') {
          return;
        }
        const entry = document.createElement('p');
        entry.textContent = text;
        // The one before stays a while: a screen reader behind the page
        // may not have read it yet.
        while (spoken.childElementCount > 1) {
          spoken.firstElementChild.remove();
        }
        spoken.append(entry);
        said = text;
        saidAt = performance.now();
      },
      // The game asks `text` of the answer field.
      ask(text) {
        asked = text;
        if (!answerFocused()) {
          describeAnswer();
        }
      },
      reset() {
        hush();
        said = null;
        cutShort = '';
        unspoken = '';
        asked = '';
        question.textContent = '';
      },
    };
  }

  root.eskerwynAnnounce = Object.freeze({ create });
})(this);
