// The record of the game under way: what the page handed the game and
// echoed, in order (resume.js has its rules), kept in this browser
// between waits, and the kept game being played back.
'use strict';

(function (root) {
  const { replay: replayOf } = root.eskerwynResume;

  // `show(text)` shows an echo; `cannotReplay(why)` starts a new game
  // where the kept one does not play back.
  function create(keptGame, { show, cannotReplay }) {
    let kept = [];
    let replay = replayOf([]);
    // The bytes the game has written in this game so far.
    let written = 0;

    function echo(text) {
      show(text);
      kept.push(['e', text, written]);
    }

    return {
      echo,
      wrote(size) { written += size; },
      // The game read a line ('' at the end of input) or took a key.
      read(line) { kept.push(['l', line]); },
      took(key) { kept.push(['k', key]); },
      // Kept in the browser: the game may be left before the next wait.
      keep() { keptGame.save(kept); },
      get replaying() { return replay.playing; },
      // The next thing handed to the game in the kept one, with the
      // echoes around it, or null where it does not play back.
      replayed(kind) {
        replay.echoesDue(written).forEach(echo);
        const entry = replay.next(kind);
        if (entry === null) {
          cannotReplay('did not play back');
          return null;
        }
        kept.push(entry);
        replay.echoesDue(written).forEach(echo);
        return entry[1];
      },
      // A game that has ended is not taken up again.
      ended() {
        keptGame.forget();
        kept = [];
      },
      // A new game, or the kept one's entries played back.
      reset(entries) {
        kept = [];
        replay = replayOf(entries);
        written = 0;
      },
    };
  }

  root.eskerwynRecord = Object.freeze({ create });
})(this);
