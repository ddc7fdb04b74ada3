// The screen: the game's text as it comes, and the player's echoed
// answers, in order; the screens before it kept above for scrolling
// back; every screen of the game for the transcript.  It also keeps the
// column's width in mind: where it cannot hold the game's 80 columns,
// paragraphs flow.
'use strict';

(function (root) {
  // Earlier screens kept above the current one for scrolling back.
  const EARLIER_KEPT = 50;

  // A word of dots or stops (the ". . ." of the pause prompt) never
  // starts a line: it is kept in one box with the word before it, which
  // still breaks where even that word alone is wider than the line.
  function keepStopsWithTheirWord(span) {
    for (const node of [...span.childNodes]) {
      if (!(node instanceof Text)) {
        continue;
      }
      // From the last match back, so that each split leaves the earlier
      // ones where they were.
      for (const match of [...node.data.matchAll(/\S+(?: +[.,;:!?]+)+/g)]
        .reverse()) {
        const kept = node.splitText(match.index);
        kept.splitText(match[0].length);
        const box = document.createElement('span');
        box.className = 'kept';
        kept.replaceWith(box);
        box.append(kept);
      }
    }
  }

  // A web address wider than what is left of its row breaks after a "/"
  // inside it (not in "://"), as the console's rows do, rather than
  // anywhere: Chromium would split a word, WebKit leave its stop alone.
  function breakAfterSlashes(span) {
    const walker = document.createTreeWalker(span, NodeFilter.SHOW_TEXT);
    const texts = [];
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      texts.push(node);
    }
    for (const node of texts) {
      for (const match of [...node.data.matchAll(/[^\s:/]\/(?=[A-Za-z0-9])/g)]
        .reverse()) {
        node.splitText(match.index + 2).before(document.createElement('wbr'));
      }
    }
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

  // Where the window's foot is not covered by what stays there as the
  // page scrolls (the controls).
  function visibleBottom(covering) {
    let bottom = window.innerHeight;
    for (const part of covering) {
      const { position } = getComputedStyle(part);
      const box = part.getBoundingClientRect();
      if ((position === 'fixed' || position === 'sticky') && box.height > 0 &&
          box.top < bottom && box.bottom >= window.innerHeight - 1) {
        bottom = box.top;
      }
    }
    return bottom;
  }

  // `onScreen` is told when a new screen begins; `covering`: what may
  // cover the window's foot.
  function create({ view, earlier, screen, screenText, covering }, onScreen) {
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
    // The text new since the player's last answer comes after this node
    // of the screen's (from the screen's start where null).
    let answerMark = null;
    // What the game waits at: its end is the end of what it shows.
    let waitsAt = null;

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
      answerMark = null;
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

    // The top of the text new since the answer, in the window; null where
    // there is none.
    function newTextTop() {
      const range = document.createRange();
      if (answerMark !== null && answerMark.parentNode === screenText) {
        range.setStartAfter(answerMark);
      } else {
        range.setStart(screenText, 0);
      }
      range.setEnd(screenText, screenText.childNodes.length);
      const box = [...range.getClientRects()].find((r) => r.height > 0);
      return box ? box.top : null;
    }

    // Where the page put the new text, and when, until the player acts.
    let placedAt = -Infinity;
    let placedY = 0;
    function place(end) {
      const top = newTextTop();
      const foot = visibleBottom(covering);
      const bottom = end.getBoundingClientRect().bottom;
      const line = parseFloat(getComputedStyle(screen).lineHeight) || 20;
      // Whole pixels, rounded towards more of the text in view: a scroll
      // may be rounded to them.
      if (top !== null && bottom - top > foot) {
        // Already at the top, within a line: as a new screen stands.
        if (top < 0 || top >= line) {
          window.scrollBy(0, Math.floor(top));
        }
      } else if (bottom > foot) {
        window.scrollBy(0, Math.ceil(bottom - foot));
      } else if (top !== null && top < 0) {
        window.scrollBy(0, Math.floor(top));
      }
      placedY = window.scrollY;
    }
    const acted = () => { placedAt = -Infinity; };
    for (const type of ['keydown', 'pointerdown', 'wheel', 'touchstart']) {
      window.addEventListener(type, acted, { capture: true, passive: true });
    }
    // A browser may scroll the focused field into view a moment after its
    // text has moved (WebKit does, after the page has placed the text):
    // the text goes back where the page put it, unless the player scrolled.
    window.addEventListener('scroll', () => {
      if (waitsAt !== null && performance.now() - placedAt < 500 &&
          Math.abs(window.scrollY - placedY) > 1) {
        place(waitsAt);
      }
    }, { passive: true });

    return {
      show,
      flow,
      // The game waits at `end` (the answer field, or what follows a
      // pause's prompt): the text new since the answer comes into view
      // from its start, and the end too where both fit; where they do
      // not, the new text starts at the top of the window.
      reveal(end) {
        waitsAt = end;
        place(end);
        placedAt = performance.now();
      },
      // Whether the end of what the game waits at is out of view.
      endUnseen: () => waitsAt !== null &&
        waitsAt.getBoundingClientRect().bottom > visibleBottom(covering) + 1,
      // The player answered: what comes from now on is new.
      answered() {
        answerMark = screenText.lastChild;
        waitsAt = null;
        placedAt = -Infinity;
      },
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
        answerMark = null;
        waitsAt = null;
      },
    };
  }

  root.eskerwynScreen = Object.freeze({ create });
})(this);
