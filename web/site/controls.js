// The controls at the page's foot: the text size, "Save transcript" and
// "New game", which has the focus once a game has ended.
'use strict';

(function (root) {
  // `transcript()`: the text to save; `onNewGame()`: New game pressed.
  function create({ controls, smaller, larger, save, newGame, ended },
    { transcript, onNewGame }) {
    root.eskerwynKept.textSize(smaller, larger);

    // Every screen so far, a form feed between screens.
    save.addEventListener('click', () => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([transcript()],
        { type: 'text/plain;charset=utf-8' }));
      link.download = 'eskerwyn-transcript.txt';
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 0);
    });
    // On the footer: New game is made afresh at each end.
    controls.addEventListener('click', (event) => {
      if (event.target.id === 'new-game') {
        onNewGame();
      }
    });

    return {
      // The game has ended with `exitStatus`: said by New game's
      // description as the focus comes to it.
      ended(exitStatus) {
        ended.textContent = exitStatus === 0
          ? 'The game has ended.'
          : 'The game has ended with an error.';
        // A description that changes as the focus comes is read twice
        // (once with the focus, once as a change, in Chromium): the focus
        // goes to a New game made afresh, described from the start.
        const fresh = newGame.cloneNode(true);
        newGame.replaceWith(fresh);
        newGame = fresh;
        newGame.focus({ preventScroll: true });
      },
      // The end in view at once, without scrolling: the last lines, the
      // word that the game has ended, then the way to start again.
      showEnd() { newGame.scrollIntoView({ block: 'nearest' }); },
      reset() { ended.textContent = ''; },
    };
  }

  root.eskerwynControls = Object.freeze({ create });
})(this);
