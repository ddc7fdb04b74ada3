// The game under way, kept in this browser for this site alone: what the
// page handed the game and echoed, in order.  The game has no chance in
// it, so handing the same again, without waits, brings back the same
// screens.  Pure: the page stores the text and feeds the game; node's
// tests run these rules as they are.
'use strict';

(function (root, define) {
  if (typeof module === 'object' && module.exports) {
    module.exports = define(require('./contract.js'));
  } else {
    root.eskerwynResume = define(root.eskerwynContract);
  }
})(this, ({ KEY }) => {
  // Each entry is one of
  //   ['l', a line's bytes as char codes 0-255, '' at the end of input]
  //   ['k', KEY.PRESSED or KEY.INPUT_ENDED]
  //   ['e', the echo of a typed line, how much the game had written then]
  const LONGEST_KEPT = 4 * 1024 * 1024;
  const LONGEST_ECHO = 64 * 1024;

  const validEntry = (e) => Array.isArray(e) &&
    ((e.length === 2 && e[0] === 'l' && typeof e[1] === 'string' &&
      e[1].length <= 4096 && /^[\0-\xff]*$/.test(e[1])) ||
     (e.length === 2 && e[0] === 'k' &&
      (e[1] === KEY.PRESSED || e[1] === KEY.INPUT_ENDED)) ||
     (e.length === 3 && e[0] === 'e' && typeof e[1] === 'string' &&
      e[1] !== '' && e[1].length <= LONGEST_ECHO &&
      Number.isSafeInteger(e[2]) && e[2] >= 0));

  // The text to store for a game, or null where it is too long to keep.
  function keptText(version, entries) {
    const text = JSON.stringify({ version, kept: entries });
    return text.length > LONGEST_KEPT ? null : text;
  }

  // The entries of a kept game, from the stored text (null: none kept),
  // or null and why not: anything at all may be stored under the name (an
  // older version's game, a damaged entry).
  function keptEntries(text, version) {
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
        !Array.isArray(game.kept) || !game.kept.every(validEntry)) {
      return { entries: null, why: 'could not be read' };
    }
    if (game.version !== version) {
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

  // A kept game played back: what the game reads, in order, and the
  // echoes that come between.
  function replay(entries) {
    const left = entries.slice();
    return {
      // Whether anything is still to play back.
      get playing() { return left.length > 0; },
      // The echoes due once the game has written `written` bytes.
      echoesDue(written) {
        const due = [];
        while (left.length > 0 && left[0][0] === 'e' && left[0][2] <= written) {
          due.push(left.shift()[1]);
        }
        return due;
      },
      // The next entry, where it is of `kind` ('l' or 'k'); null where
      // the game asks for something the kept one did not.
      next(kind) {
        const entry = left.shift();
        return entry !== undefined && entry[0] === kind ? entry : null;
      },
    };
  }

  return Object.freeze({ keptText, keptEntries, replay });
});
