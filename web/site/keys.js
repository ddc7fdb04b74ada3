// What a key press or a paste means to the game: pure rules, so that
// node's tests run them as they are; the page's listeners (input.js) ask.
'use strict';

(function (root, define) {
  if (typeof module === 'object' && module.exports) {
    module.exports = define();
  } else {
    root.eskerwynKeys = define();
  }
})(this, () => {
  // Shift, Ctrl, Alt, Meta and the lock keys alone are no key press.
  const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta',
    'OS', 'Super', 'Hyper', 'Fn', 'CapsLock', 'NumLock', 'ScrollLock']);
  // Keys that scroll a screen taller than the window.
  const SCROLLING = new Set(['PageUp', 'PageDown', 'ArrowUp', 'ArrowDown',
    'ArrowLeft', 'ArrowRight', 'Home', 'End']);

  const noOther = (event) => !event.ctrlKey && !event.altKey && !event.metaKey;

  // Ctrl-D: the end of input, as at a terminal.
  const isEndOfInput = (event) => event.ctrlKey && !event.altKey &&
    !event.metaKey && (event.key === 'd' || event.key === 'D');

  // Space with nothing else held: at a pause it reads on, as in a pager.
  const isSpace = (event) => event.key === ' ' && noOther(event);

  // A letter typed where it is no answer's yet (a control has the focus):
  // it goes to the answer.
  const isLetter = (event) => event.key.length === 1 && event.key !== ' ' &&
    noOther(event) && !event.isComposing;

  // A key the pause takes no notice of: a modifier alone, Tab, or what a
  // phone keyboard or an input method types through the field instead.
  const passesAPause = (event) => MODIFIERS.has(event.key) ||
    event.key === 'Tab' || event.isComposing || event.key === 'Unidentified' ||
    event.key === 'Process';

  // The bytes of the first key of UTF-8 typed ahead, as the game's own
  // keys take one at a terminal: a whole letter, or its longest valid
  // start, a bad byte being a key by itself.
  function oneKeyOf(bytes) {
    const lead = bytes[0];
    const length = lead >= 0xc2 && lead <= 0xdf ? 2
      : lead >= 0xe0 && lead <= 0xef ? 3
        : lead >= 0xf0 && lead <= 0xf4 ? 4 : 1;
    // No overlong form, no surrogate and nothing past U+10FFFF.
    const low = lead === 0xe0 ? 0xa0 : lead === 0xf0 ? 0x90 : 0x80;
    const high = lead === 0xed ? 0x9f : lead === 0xf4 ? 0x8f : 0xbf;
    let end = 1;
    while (end < length && end < bytes.length) {
      const byte = bytes[end];
      const fits = end === 1 ? byte >= low && byte <= high
        : (byte & 0xc0) === 0x80;
      if (!fits) {
        break;
      }
      end += 1;
    }
    return end;
  }

  // A paste types its lines one after another, as into a terminal: each
  // line end is an Enter; at a pause its first letter is the key.  Given
  // the field's text and selection, what the paste does: null where it is
  // the browser's own (a plain line at a menu) or does nothing, else the
  // lines entered, whether it ends the pause, and the field's text and
  // caret after it.
  function paste(pasted, atPause, value, start, end) {
    let text = pasted.replace(/[\0-\x08\x0b-\x0c\x0e-\x1f\x7f]/g, '');
    if (text === '' || (!atPause && text === pasted && !/[\r\n]/.test(text))) {
      return null;
    }
    if (atPause) {
      text = text.slice(Array.from(text)[0].length);
    }
    const before = value.slice(0, start);
    const after = value.slice(end);
    const parts = text.split(/\r\n|\r|\n/);
    const last = parts.pop();
    const lines = parts.map((part, i) => (i === 0 ? before : '') + part);
    const kept = (parts.length === 0 ? before : '') + last;
    return { endsPause: atPause, lines, value: kept + after, caret: kept.length };
  }

  return Object.freeze({
    SCROLLING, isEndOfInput, isSpace, isLetter, passesAPause, oneKeyOf, paste,
  });
});
