// The screen: the game's text as it comes, and the player's echoed
// answers, in order; the screens before it kept above for scrolling
// back; every screen of the game for the transcript.  It also keeps the
// column's width in mind: where it cannot hold the game's 80 columns,
// paragraphs flow.
'use strict';

(function (root) {
  // Earlier screens kept above the current one for scrolling back.
  const EARLIER_KEPT = 50;

  // Each match of `pattern` in the span's text, handed to `act` with its
  // text node: from the last back, so that each split leaves the earlier
  // ones where they were.
  function eachMatch(span, pattern, act) {
    const walker = document.createTreeWalker(span, NodeFilter.SHOW_TEXT);
    const texts = [];
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      texts.push(node);
    }
    for (const node of texts) {
      for (const match of [...node.data.matchAll(pattern)].reverse()) {
        act(node, match);
      }
    }
  }

  // A word of dots or stops (the ". . ." of the pause prompt) never
  // starts a line: it is kept in one box with the word before it, which
  // still breaks where even that word alone is wider than the line.
  function keepStopsWithTheirWord(span) {
    eachMatch(span, /\S+(?: +[.,;:!?]+)+/g, (node, match) => {
      const kept = node.splitText(match.index);
      kept.splitText(match[0].length);
      const box = document.createElement('span');
      box.className = 'kept';
      kept.replaceWith(box);
      box.append(kept);
    });
  }

  // A web address wider than what is left of its row breaks after a "/"
  // inside it (not in "://"), as the console's rows do, rather than
  // anywhere: Chromium would split a word, WebKit leave its stop alone.
  function breakAfterSlashes(span) {
    eachMatch(span, /[^\s:/]\/(?=[A-Za-z0-9])/g, (node, match) => {
      node.splitText(match.index + 2).before(document.createElement('wbr'));
    });
  }

  // Where the column cannot hold the game's 80 columns, its paragraphs
  // flow (page.css): a phone turned, a window resized, the text size
  // changed.  The measure is 80 columns of the page's own font.
  function watchColumns(view, screen) {
    const columns = document.createElement('span');
    columns.className = 'columns';
    columns.setAttribute('aria-hidden', 'true');
    view.prepend(columns);
    const measure = () => view.classList.toggle('narrow',
      columns.getBoundingClientRect().width >
        screen.getBoundingClientRect().width + 0.5);
    new ResizeObserver(measure).observe(columns);
    new ResizeObserver(measure).observe(screen);
    measure();
  }

  // `onScreen` is told when a new screen begins.
  function create({ view, earlier, screen, screenText }, onScreen) {
    watchColumns(view, screen);
    // The screens of this game as shown, the current one last.
    let screens = [''];
    let screenDone = false;
    // The page comes with the title screen as the game writes it, to show
    // while the game loads; the game's first write replaces it.
    let placeholder = true;
    // The paragraph the game's text goes into while it flows
    // (contract.js: flow), or null.
    let flowing = null;

    // The game's first text, or its first paragraph, takes the title's
    // place.
    function leavePlaceholder() {
      if (placeholder) {
        placeholder = false;
        screenText.replaceChildren();
      }
    }

    function startScreen() {
      // The finished screen's own nodes move up: its paragraphs flow
      // there as they did here.
      const old = document.createElement('div');
      old.append(...screenText.childNodes);
      earlier.append(old);
      while (earlier.childElementCount > EARLIER_KEPT) {
        earlier.firstElementChild.remove();
      }
      screenText.replaceChildren();
      screens.push('');
      screenDone = false;
      onScreen();
      screen.scrollIntoView({ block: 'start' });
    }

    // The screen that a clear or a form feed (the game's mark of a
    // screen's end where nothing was cleared) ended gives way when text
    // comes.
    function show(text) {
      leavePlaceholder();
      text.split('\f').forEach((part, i) => {
        if (i > 0) {
          screenDone = true;
        }
        if (part === '') {
          return;
        }
        if (screenDone) {
          startScreen();
        }
        screens[screens.length - 1] += part;
        (flowing || screenText).append(document.createTextNode(part));
      });
    }

    // A paragraph of narration, or the pause prompt: where the column is
    // narrower than the game's 80, its lines flow as one text (page.css).
    // Its text stays the game's, line ends included; the line end that
    // ends it stands after it, where it still ends the line.
    function flow(on) {
      if (on) {
        leavePlaceholder();
        if (screenDone) {
          startScreen();
        }
        flowing = document.createElement('span');
        flowing.className = 'flow';
        screenText.append(flowing);
        return;
      }
      const last = flowing?.lastChild;
      if (last instanceof Text && last.data.endsWith('\n')) {
        last.splitText(last.data.length - 1);
        screenText.append(flowing.lastChild);
      }
      keepStopsWithTheirWord(flowing);
      breakAfterSlashes(flowing);
      flowing = null;
    }

    // The last screen's pause prompt was answered (or the input ended):
    // it shows as such, not as a question still waiting.  Its text stays
    // the game's.
    function markLastPauseAnswered() {
      let last = screenText.lastChild;
      while (last instanceof Text && last.data.trim() === '') {
        last = last.previousSibling;
      }
      if (last instanceof HTMLElement &&
          /^Press any key to continue \. \. \.\n?$/.test(last.textContent)) {
        last.classList.add('answered');
      }
    }

    return {
      show,
      flow,
      // A pause that waited is over: the next text begins a new screen.
      ends() { screenDone = true; },
      markLastPauseAnswered,
      // The current screen's last line: at a menu, its question.
      lastLine() {
        const text = screens[screens.length - 1];
        return text.slice(text.lastIndexOf('\n') + 1).trim();
      },
      // Every screen so far, a form feed between screens.
      transcript: () => screens.join('\f'),
      // A new game: nothing of the last one is left (the title stays
      // until the first game's text comes).
      reset() {
        earlier.replaceChildren();
        flowing = null;
        if (!placeholder) {
          screenText.replaceChildren();
        }
        screens = [''];
        screenDone = false;
      },
    };
  }

  root.eskerwynScreen = Object.freeze({ create });
})(this);
