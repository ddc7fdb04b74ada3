// What the page and the game built for it give each other, written once.
// The page (page.js), the site build (build-site.mjs) and the module's
// tests (test/) all start the game through start() below; the game's
// side is src/platform_web.cpp, which calls exactly PAGE_CALLS.
'use strict';

(function (root, define) {
  if (typeof module === 'object' && module.exports) {
    module.exports = define();
  } else {
    root.eskerwynContract = define();
  }
})(this, () => {
  // What a page gives, each as the game calls it:
  //   readLine(size)  async: the next line the player ended with Enter,
  //                   its line end included, as at most `size` bytes (a
  //                   Uint8Array; the rest comes at the next call); an
  //                   empty one at the end of input (Ctrl-D);
  //   waitForKey()    async: KEY.PRESSED for one key press, not echoed,
  //                   or KEY.INPUT_ENDED;
  //   write(bytes)    the game's output, UTF-8, in the order written;
  //   writeError(bytes)  a line for standard error;
  //   clear()         a pause that waited is over: a new screen begins;
  //   flow(on)        true: what is written next, up to flow(false), is
  //                   one paragraph of narration (or the pause prompt),
  //                   which a column narrower than the game's 80 shows as
  //                   flowing text; its bytes stay as written.
  const PAGE_CALLS = ['readLine', 'waitForKey', 'write', 'writeError',
    'clear', 'flow'];
  const KEY = Object.freeze({ PRESSED: 1, INPUT_ENDED: 0 });
  // What the page shows of the game in body's data-state: 'line' while
  // it waits for a line, 'key' at a pause, 'running' in between, then
  // 'ended'; 'loading' before the module has come; 'elsewhere' while
  // another tab of the browser plays the game.
  const STATES = Object.freeze(['loading', 'running', 'line', 'key',
    'ended', 'elsewhere']);

  // Makes a module with `createEskerwyn` (the game's JavaScript file) and
  // `wasm` (the bytes of its wasm file) for `page`, and starts the game:
  // the module, and the game's exit status when it ends.
  async function start(createEskerwyn, wasm, page, options = {}) {
    for (const name of PAGE_CALLS) {
      if (typeof page[name] !== 'function') {
        throw new TypeError(`the page gives no ${name}()`);
      }
    }
    let module = null;
    const calls = {
      async readLine(buffer, size) {
        const line = await page.readLine(size);
        module.HEAPU8.set(line.subarray(0, size), buffer);
        return Math.min(line.length, size);
      },
      waitForKey: () => page.waitForKey(),
      write: (bytes) => page.write(bytes),
      writeError: (bytes) => page.writeError(bytes),
      clear: () => page.clear(),
      flow: (on) => page.flow(on),
    };
    module = await createEskerwyn({ ...options, wasmBinary: wasm,
      eskerwynPage: calls });
    const exited = module.ccall('main', 'number', [], [], { async: true });
    return { module, exited };
  }

  return Object.freeze({ PAGE_CALLS, KEY, STATES, start });
});
