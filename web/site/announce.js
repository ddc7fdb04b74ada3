// What a screen reader hears: each wait, the game's text since the last
// one (or since the screen began), once, in a live region of its own.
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

    // Heard, it goes: reading the page later finds the text once, on the
    // screen.
    const hush = () => spoken.replaceChildren();
    document.addEventListener('keydown', hush, true);
    screen.addEventListener('pointerdown', hush, true);

    return {
      // The game's text, to be heard at the next wait.
      add(text) { unspoken += text; },
      // A new screen: what the last one did not say goes with it.
      drop() { unspoken = ''; },
      // A wait: what came since the last one is said.
      speak() {
        const text = unspoken.replace(/\s+$/, '');
        unspoken = '';
        if (text === '') {
          return;
        }
        const entry = document.createElement('p');
        entry.textContent = text;
        spoken.replaceChildren(entry);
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
        unspoken = '';
        asked = '';
        question.textContent = '';
      },
    };
  }

  root.eskerwynAnnounce = Object.freeze({ create });
})(this);
