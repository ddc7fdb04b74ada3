// What the page says of itself, beside the story: a word about the kept
// game, an error (shown, never swallowed), or that another tab plays.
'use strict';

(function (root) {
  // `onPlayHere()`: the player asks to play in this tab after all.
  function create({ status, elsewhere, elsewhereText, playHere }, { onPlayHere }) {
    function error(text) {
      status.textContent = 'Something went wrong: ' + text;
      status.className = 'error';
      console.error(text);
    }
    window.addEventListener('error', (event) => {
      error(String(event.message || event.error));
    });
    window.addEventListener('unhandledrejection', (event) => {
      error(String((event.reason && event.reason.stack) || event.reason));
    });
    playHere.addEventListener('click', () => {
      elsewhere.hidden = true;
      onPlayHere();
    });

    return {
      error,
      // Another tab plays: the way to take the game back has the focus.
      elsewhere(text) {
        elsewhereText.textContent = text;
        elsewhere.hidden = false;
        playHere.focus({ preventScroll: true });
        playHere.scrollIntoView({ block: 'nearest' });
      },
      // A game begins, with `notice` said of the kept one.
      reset(notice) {
        status.textContent = notice;
        status.className = '';
        elsewhere.hidden = true;
      },
    };
  }

  root.eskerwynNotices = Object.freeze({ create });
})(this);
