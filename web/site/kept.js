// What this browser keeps for the site: the text size and the game under
// way.  Storage may be off (for a page opened from disk above all), full
// or refused: then what would be kept holds for this visit only.
'use strict';

(function (root) {
  const { keptText, keptEntries } = root.eskerwynResume;
  const SIZES = [0.75, 0.875, 1, 1.125, 1.25, 1.5, 1.75, 2, 2.5, 3];
  const STORED_SIZE = 'eskerwyn.textSize';
  const STORED_GAME = 'eskerwyn.game';

  function read(key) {
    try {
      return window.localStorage.getItem(key);
    } catch (error) {
      return null;
    }
  }
  function write(key, value) {
    try {
      window.localStorage.setItem(key, value);
    } catch (error) {
      // kept for this visit only
    }
  }
  function remove(key) {
    try {
      window.localStorage.removeItem(key);
    } catch (error) {
      // nothing was kept
    }
  }

  // The text size, a step at a time, as the page's --scale.
  function textSize(smaller, larger) {
    let size = SIZES.indexOf(Number(read(STORED_SIZE)));
    if (size < 0) {
      size = SIZES.indexOf(1);
    }
    const apply = () => document.documentElement.style
      .setProperty('--scale', String(SIZES[size]));
    function resize(step) {
      size = Math.min(SIZES.length - 1, Math.max(0, size + step));
      write(STORED_SIZE, String(SIZES[size]));
      apply();
    }
    smaller.addEventListener('click', () => resize(-1));
    larger.addEventListener('click', () => resize(1));
    apply();
  }

  // The game of this version (resume.js has its entries' rules).
  function game(version) {
    return {
      // The kept entries, or null and why not.
      load: () => keptEntries(read(STORED_GAME), version),
      save(entries) {
        if (entries.length === 0) {
          return;
        }
        const text = keptText(version, entries);
        if (text === null) {
          remove(STORED_GAME);
        } else {
          write(STORED_GAME, text);
        }
      },
      forget: () => remove(STORED_GAME),
    };
  }

  root.eskerwynKept = Object.freeze({
    textSize, game, storage: Object.freeze({ read, write, remove }),
  });
})(this);
