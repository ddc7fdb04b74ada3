// What the page gives the game (contract.js): its writes shown, kept and
// said; its reads and pauses answered from what was typed ahead, from
// the kept game played back, or by waiting for the player.
'use strict';

(function (root) {
  // `parts`: the page's units the calls use; `page`: setState(state),
  // keep() and showError(text) of page.js.
  function create({ record, feed, input, screen, announce }, page) {
    // Long runs of type-ahead must not hold the page: the browser gets its
    // turn now and then.
    let lastYield = performance.now();
    function breathe() {
      if (performance.now() - lastYield < 16) {
        return null;
      }
      return new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          lastYield = performance.now();
          resolve();
        };
        channel.port2.postMessage(0);
      });
    }

    // The calls for one game, which `current()` says is still the page's.
    function forGame(current) {
      const decoder = new TextDecoder();
      // A game that "New game" replaced waits here for ever, and goes.
      const abandoned = () => new Promise(() => {});
      return {
        write(bytes) {
          if (current()) {
            record.wrote(bytes.length);
            const text = decoder.decode(bytes, { stream: true });
            screen.show(text);
            announce.add(text);
          }
        },
        writeError(bytes) {
          page.showError(new TextDecoder().decode(bytes).trimEnd());
        },
        clear() {
          if (current()) {
            screen.ends();
          }
        },
        flow(on) {
          if (current()) {
            screen.flow(on);
          }
        },
        async readLine(size) {
          await breathe();
          if (!current()) {
            return abandoned();
          }
          if (record.replaying) {
            const text = record.replayed('l');
            if (text === null || text.length > size) {
              return abandoned();
            }
            return Uint8Array.from(text, (c) => c.charCodeAt(0));
          }
          if (!feed.typedAhead) {
            page.keep();
            page.setState('line');
            if (!input.usingControlByKeyboard()) {
              input.answerHasFocus();
            }
            await feed.lineGiven();
            page.setState('running');
          }
          const part = feed.take(size);
          record.read(part === null ? '' : String.fromCharCode(...part));
          return part === null ? new Uint8Array(0) : part;
        },
        async waitForKey() {
          await breathe();
          if (!current()) {
            return abandoned();
          }
          if (record.replaying) {
            const key = record.replayed('k');
            return key === null ? abandoned() : key;
          }
          const key = await nextKey();
          record.took(key);
          return key;
        },
      };
    }

    // The key that ends a pause: typed ahead, or waited for.
    async function nextKey() {
      const typed = feed.keyTypedAhead() ?? input.keyTypedAhead();
      if (typed !== null) {
        return typed;
      }
      page.keep();
      page.setState('key');
      const key = await feed.keyPressed();
      page.setState('running');
      return key;
    }

    return { forGame };
  }

  root.eskerwynCalls = Object.freeze({ create });
})(this);
