// One game at a time in this browser: the tab that plays it marks it as
// its own, a second tab says so and offers to take it over, and the first
// then keeps its game, lets go and says so.  Two tabs never store over
// each other.  Where nothing can be stored, nothing is kept either, and
// each tab plays a game of its own.
'use strict';

(function (root) {
  const MARK = 'eskerwyn.tab';
  const TAKE = 'eskerwyn.take';
  // The playing tab marks the game this often; a mark older than FRESH_MS
  // is a tab gone without a word (a browser may throttle a hidden tab's
  // timers, but then also freezes it: it plays nothing meanwhile).
  const BEAT_MS = 2000;
  const FRESH_MS = 5000;
  // How long a tab taking the game waits for the other to let go.
  const ANSWER_MS = 1500;

  // `storage`: read, write and remove (kept.js); `onTaken()`: another tab
  // takes the game, which is to be kept now and played no more.
  function create(storage, { onTaken }) {
    const id = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
    let owner = false;
    let beat = null;
    let handedOver = null;
    const read = (key) => {
      try {
        const value = JSON.parse(storage.read(key));
        return value && typeof value.id === 'string' ? value : null;
      } catch (error) {
        return null;
      }
    };
    const mark = (who = id) =>
      storage.write(MARK, JSON.stringify({ id: who, at: Date.now() }));

    function claim() {
      owner = true;
      mark();
      clearInterval(beat);
      beat = setInterval(() => mark(), BEAT_MS);
    }
    function letGo(to) {
      if (!owner) {
        return;
      }
      onTaken();
      owner = false;
      clearInterval(beat);
      if (to !== undefined) {
        mark(to);
      }
    }

    window.addEventListener('storage', (event) => {
      if (event.key === TAKE && owner) {
        // Asked: the game is kept, then handed over.
        const taker = read(TAKE);
        if (taker && taker.id !== id) {
          letGo(taker.id);
        }
      } else if (event.key === MARK) {
        const marked = read(MARK);
        if (owner && marked?.id !== id) {
          // Taken without an answer from here (this tab was too busy).
          letGo();
        } else if (handedOver && marked?.id === id) {
          handedOver();
        }
      }
    });
    // Gone: the next tab need not wait for the mark to age.
    window.addEventListener('pagehide', () => {
      if (owner && read(MARK)?.id === id) {
        storage.remove(MARK);
      }
    });
    // Back from the browser's page cache: still this tab's, or not.
    window.addEventListener('pageshow', (event) => {
      if (event.persisted && owner) {
        const marked = read(MARK);
        if (marked === null || marked.id === id) {
          mark();
        } else {
          letGo();
        }
      }
    });

    return {
      get owner() { return owner; },
      // Another tab plays the game now.
      elsewhere() {
        const marked = read(MARK);
        return marked !== null && marked.id !== id &&
          Math.abs(Date.now() - marked.at) < FRESH_MS;
      },
      claim,
      // Asks the tab that plays to keep its game and let go; resolves once
      // it has, or has not answered in time, with the game this tab's (at
      // once where no other tab plays it, this one included).
      take() {
        if (!this.elsewhere()) {
          claim();
          return Promise.resolve();
        }
        return new Promise((resolve) => {
          const done = () => {
            clearTimeout(timer);
            handedOver = null;
            storage.remove(TAKE);
            claim();
            resolve();
          };
          const timer = setTimeout(done, ANSWER_MS);
          handedOver = done;
          storage.write(TAKE, JSON.stringify({ id, at: Date.now() }));
        });
      },
    };
  }

  root.eskerwynTabs = Object.freeze({ create });
})(this);
