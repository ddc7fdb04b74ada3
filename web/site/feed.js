// What the player has handed the game and it has not read yet: lines
// ended with Enter, typed ahead, and the read or the pause that waits for
// more.  No page in it, so node's tests run it as it is.
'use strict';

(function (root, define) {
  if (typeof module === 'object' && module.exports) {
    module.exports = define(require('./contract.js'), require('./keys.js'));
  } else {
    root.eskerwynFeed = define(root.eskerwynContract, root.eskerwynKeys);
  }
})(this, ({ KEY }, { oneKeyOf }) => {
  function create() {
    // Each a line's bytes, its line end included; null, the end of input.
    const lines = [];
    let lineWaiter = null;
    let keyWaiter = null;
    return {
      // A pause waits for a key.
      get atPause() { return keyWaiter !== null; },
      get typedAhead() { return lines.length > 0; },
      // A line (a Uint8Array), or the end of input (null).
      give(line) {
        lines.push(line);
        const wake = lineWaiter;
        lineWaiter = null;
        wake?.();
      },
      // Until a line is given.
      lineGiven() {
        return new Promise((resolve) => { lineWaiter = resolve; });
      },
      // At most `size` bytes of the first line, the rest left for the
      // next read; null at the end of input.
      take(size) {
        const line = lines[0];
        if (line === null) {
          return null;
        }
        const part = line.subarray(0, size);
        if (part.length === line.length) {
          lines.shift();
        } else {
          lines[0] = line.subarray(size);
        }
        return part;
      },
      // The key that ends a pause, where one was typed ahead: the first
      // key waiting, as at a terminal (a whole letter), or an end of
      // input; null where none was.
      keyTypedAhead() {
        if (lines.length === 0) {
          return null;
        }
        if (lines[0] === null) {
          return KEY.INPUT_ENDED;
        }
        lines[0] = lines[0].subarray(oneKeyOf(lines[0]));
        if (lines[0].length === 0) {
          lines.shift();
        }
        return KEY.PRESSED;
      },
      // Until a key is pressed: KEY.PRESSED or KEY.INPUT_ENDED.
      keyPressed() {
        return new Promise((resolve) => { keyWaiter = resolve; });
      },
      press(key) {
        const wake = keyWaiter;
        keyWaiter = null;
        wake?.(key);
      },
      reset() {
        lines.length = 0;
        lineWaiter = null;
        keyWaiter = null;
      },
    };
  }

  return Object.freeze({ create });
});
