// New text in view: whenever the game waits, the start of what is new
// since the player's answer is in the window, and what the game waits at
// too where both fit.  Where they do not, the new text starts at the top.
'use strict';

(function (root) {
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

  // `screen`: the screen, whose line height is the measure of a line;
  // `screenText`: its text; `covering`: what may cover the window's foot.
  function create({ screen, screenText, covering }) {
    // The text new since the player's last answer comes after this node
    // of the screen's (from the screen's start where it is not there: a
    // new screen began since).
    let answerMark = null;
    // What the game waits at: its end is the end of what it shows.
    let waitsAt = null;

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
      reset() {
        answerMark = null;
        waitsAt = null;
        placedAt = -Infinity;
      },
    };
  }

  root.eskerwynReveal = Object.freeze({ create });
})(this);
