// The page's rules that need no browser: the kept game and its playing
// back, what a key or a paste means, the type-ahead a pause takes its
// key from, and when the screen reader is given the text.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import { describe, it } from 'node:test';
import vm from 'node:vm';

const require = createRequire(import.meta.url);
const { KEY } = require('../site/contract.js');
const { keptText, keptEntries, replay } = require('../site/resume.js');
const keys = require('../site/keys.js');
const feed = require('../site/feed.js');

const bytes = (text) => new TextEncoder().encode(text);
const stored = (kept, version = '1.0.0') => JSON.stringify({ version, kept });

describe('the kept game', () => {
  it('comes back as kept, less the echoes of lines never read', () => {
    const entries = [['k', KEY.PRESSED], ['l', 'm\n'], ['e', 'm\n', 10],
      ['k', KEY.INPUT_ENDED], ['e', 'n\n', 20], ['e', 'x', 30]];
    assert.deepEqual(keptEntries(stored(entries), '1.0.0'),
      { entries: entries.slice(0, 4), why: null });
  });

  it('is none where nothing is stored, and refused where it is not ours',
    () => {
      const cases = [
        [null, { entries: [], why: null }],
        ['', { entries: null, why: 'could not be read' }],
        ['{', { entries: null, why: 'could not be read' }],
        ['null', { entries: null, why: 'could not be read' }],
        ['{"version":"1.0.0"}', { entries: null, why: 'could not be read' }],
        [stored([['l', 'é\u0100']]), { entries: null, why: 'could not be read' }],
        [stored([['l', 'x'.repeat(4097)]]),
          { entries: null, why: 'could not be read' }],
        [stored([['k', 2]]), { entries: null, why: 'could not be read' }],
        [stored([['e', '', 0]]), { entries: null, why: 'could not be read' }],
        [stored([['e', 'a', -1]]), { entries: null, why: 'could not be read' }],
        [stored([['e', 'a', 1.5]]), { entries: null, why: 'could not be read' }],
        [stored([['q', 'a']]), { entries: null, why: 'could not be read' }],
        [stored([['l', 'a\n']], '0.9'),
          { entries: null, why: 'was played with another version' }],
        [' '.repeat(4 * 1024 * 1024 + 1),
          { entries: null, why: 'could not be read' }],
      ];
      for (const [text, expected] of cases) {
        assert.deepEqual(keptEntries(text, '1.0.0'), expected,
          String(text).slice(0, 40));
      }
    });

  it('is stored as it reads back, and not at all when too long', () => {
    const entries = [['l', 'm\n'], ['k', KEY.PRESSED]];
    assert.deepEqual(keptEntries(keptText('1.0.0', entries), '1.0.0').entries,
      entries);
    const long = Array.from({ length: 1100 }, () => ['l', 'x'.repeat(4000)]);
    assert.equal(keptText('1.0.0', long), null);
  });

  it('plays back in order, each echo once the game has written enough',
    () => {
      const played = replay([['e', 'a\n', 5], ['l', 'a\n'], ['e', 'b\n', 9],
        ['k', KEY.PRESSED]]);
      assert.deepEqual(played.echoesDue(4), []);
      assert.deepEqual(played.echoesDue(5), ['a\n']);
      assert.deepEqual(played.next('l'), ['l', 'a\n']);
      assert.deepEqual(played.echoesDue(8), []);
      assert.deepEqual(played.echoesDue(20), ['b\n']);
      assert.equal(played.playing, true);
      // The game asks for a line where the kept one has a key.
      assert.equal(played.next('l'), null);
      assert.equal(played.playing, false);
      assert.equal(replay([]).next('k'), null);
    });
});

describe('keys', () => {
  it('takes one whole letter of UTF-8 typed ahead, a bad byte alone', () => {
    const cases = [
      [bytes('ab'), 1], [bytes('éa'), 2], [bytes('€a'), 3], [bytes('😀a'), 4],
      [[0xff, 0x61], 1], [[0xf5, 0x80, 0x80, 0x80], 1], [[0xc0, 0x80], 1],
      [[0xc1, 0xbf], 1], [[0x80, 0x61], 1],
      // Overlong, surrogate, past U+10FFFF: the lead alone.
      [[0xe0, 0x80, 0x80], 1], [[0xed, 0xa0, 0x80], 1], [[0xf0, 0x80, 0x80, 0x80], 1],
      [[0xf4, 0x90, 0x80, 0x80], 1],
      // Cut short: what there is of it; broken: up to the break.
      [[0xe2, 0x82], 2], [[0xe2, 0x82, 0x61], 2], [[0xf0, 0x9f, 0x98], 3],
    ];
    for (const [typed, length] of cases) {
      assert.equal(keys.oneKeyOf(Uint8Array.from(typed)), length,
        Array.from(typed, (b) => b.toString(16)).join(' '));
    }
  });

  it('tells Ctrl-D, Space and a letter from the rest', () => {
    const key = (k, held = {}) => ({ key: k, ctrlKey: false, altKey: false,
      metaKey: false, shiftKey: false, isComposing: false, ...held });
    const cases = [
      ['Ctrl-D', key('d', { ctrlKey: true }), [true, false, false, false]],
      ['Ctrl-Shift-D', key('D', { ctrlKey: true, shiftKey: true }),
        [true, false, false, false]],
      ['Ctrl-Alt-D', key('d', { ctrlKey: true, altKey: true }),
        [false, false, false, false]],
      ['Space', key(' '), [false, true, false, false]],
      ['Ctrl-Space', key(' ', { ctrlKey: true }), [false, false, false, false]],
      ['m', key('m'), [false, false, true, false]],
      ['m composing', key('m', { isComposing: true }), [false, false, false, true]],
      ['Shift', key('Shift'), [false, false, false, true]],
      ['Tab', key('Tab'), [false, false, false, true]],
      ['Process', key('Process'), [false, false, false, true]],
      ['Enter', key('Enter'), [false, false, false, false]],
    ];
    for (const [name, event, expected] of cases) {
      assert.deepEqual([keys.isEndOfInput(event), keys.isSpace(event),
        keys.isLetter(event), keys.passesAPause(event)], expected, name);
    }
  });

  it('types a paste line by line, its first letter the key at a pause', () => {
    const cases = [
      // pasted, at a pause, field, selection: what it does
      ['m', false, '', 0, 0, null],
      ['', true, '', 0, 0, null],
      ['\x01\x02', false, '', 0, 0, null],
      ['m\nl\n', false, 'ab', 1, 1,
        { endsPause: false, lines: ['am', 'l'], value: 'b', caret: 0 }],
      ['m\r\nl', false, '', 0, 0,
        { endsPause: false, lines: ['m'], value: 'l', caret: 1 }],
      ['m\x07x', false, 'ab', 0, 2,
        { endsPause: false, lines: [], value: 'mx', caret: 2 }],
      [' m\n', true, '', 0, 0,
        { endsPause: true, lines: ['m'], value: '', caret: 0 }],
      ['ém', true, '', 0, 0,
        { endsPause: true, lines: [], value: 'm', caret: 1 }],
    ];
    for (const [pasted, atPause, value, start, end, expected] of cases) {
      assert.deepEqual(keys.paste(pasted, atPause, value, start, end), expected,
        JSON.stringify(pasted));
    }
    const flood = '\x01'.repeat(1024 * 1024) + 'q\n';
    assert.deepEqual(keys.paste(flood, false, '', 0, 0).lines, ['q']);
  });
});

describe('the feed', () => {
  it('gives a pause its key from what was typed ahead, a letter at a time',
    () => {
      const typed = feed.create();
      assert.equal(typed.keyTypedAhead(), null);
      typed.give(bytes('é\n'));
      typed.give(null);
      assert.equal(typed.keyTypedAhead(), KEY.PRESSED);
      assert.deepEqual(Array.from(typed.take(10)), [0x0a]);
      assert.equal(typed.keyTypedAhead(), KEY.INPUT_ENDED);
      // The end of input stays for every read after it.
      assert.equal(typed.take(10), null);
      assert.equal(typed.take(10), null);
    });

  it('hands a long line over in parts', () => {
    const typed = feed.create();
    typed.give(bytes('abcde\n'));
    assert.deepEqual(new TextDecoder().decode(typed.take(4)), 'abcd');
    assert.deepEqual(new TextDecoder().decode(typed.take(4)), 'e\n');
    assert.equal(typed.typedAhead, false);
  });

  it('wakes the read and the pause that wait', async () => {
    const typed = feed.create();
    const read = typed.lineGiven();
    typed.give(bytes('m\n'));
    await read;
    assert.equal(typed.atPause, false);
    const pause = typed.keyPressed();
    assert.equal(typed.atPause, true);
    typed.press(KEY.INPUT_ENDED);
    assert.equal(await pause, KEY.INPUT_ENDED);
    assert.equal(typed.atPause, false);
  });
});

// announce.js in a world of its own: a clock the test moves, its timers,
// and a live region that records what it is given.
function announceWorld() {
  let time = 0;
  let timers = [];
  let next = 1;
  const given = [];
  const region = {
    entries: [],
    holding: false,
    get childElementCount() { return this.entries.length; },
    get firstElementChild() {
      return { remove: () => region.entries.shift() };
    },
    append(entry) {
      region.entries.push(entry.textContent);
      given.push([time, entry.textContent]);
    },
    replaceChildren() { region.entries = []; },
    toggleAttribute(name, on) { region.holding = on; },
  };
  const world = vm.createContext({
    performance: { now: () => time },
    setTimeout: (then, ms) => {
      timers.push({ id: next, at: time + ms, then });
      return next++;
    },
    clearTimeout: (id) => { timers = timers.filter((t) => t.id !== id); },
    document: { createElement: () => ({ textContent: '' }) },
  });
  vm.runInContext(fs.readFileSync(new URL('../site/announce.js', import.meta.url),
    'utf8'), world);
  // The clock moved on to `to`, each timer due on the way run at its
  // time; or, where the page was `busy`, at `to`, late.
  const until = (to, busy = false) => {
    for (;;) {
      const due = timers.filter((t) => t.at <= to).sort((a, b) => a.at - b.at)[0];
      if (!due) {
        break;
      }
      timers = timers.filter((t) => t !== due);
      time = busy ? to : due.at;
      due.then();
    }
    time = to;
  };
  return { timing: world.eskerwynAnnounce.timing(region), region, given, until };
}

describe('what the screen reader is given', () => {
  // Each step at its time: a wait with its new text, a key (handed to the
  // page then, pressed at `pressed` where earlier), the end, a new game,
  // the page busy until then (its timers late).
  const cases = [
    ['the title at once: no key came before it',
      [[0, 'wait', 'title']], [[0, 'title']], ['title']],
    ['the answer\'s text a moment after the key',
      [[0, 'key'], [10, 'wait', 'A']], [[250, 'A']], ['A']],
    ['keys typed ahead, handed over late by a busy browser: both texts once, together',
      [[0, 'key'], [5, 'wait', 'A'], [190, 'key'], [200, 'key'], [205, 'wait', 'B']],
      [[450, 'A\n\nB']], ['A\n\nB']],
    ['a key just after a text was given: it is said again before the next',
      [[0, 'wait', 'A'], [100, 'key'], [110, 'wait', 'B']],
      [[0, 'A'], [350, 'A\n\nB']], ['A', 'A\n\nB']],
    ['a key long after: the text leaves the region, not said again',
      [[0, 'wait', 'A'], [1000, 'key'], [1005, 'wait', 'B']],
      [[0, 'A'], [1250, 'B']], ['B']],
    ['a key pressed before the text was given, handed over after: no change',
      [[0, 'key'], [5, 'wait', 'A'], [300, 'key', 240], [310, 'wait', 'B']],
      [[250, 'A'], [550, 'B']], ['A', 'B']],
    ['the end at once, with what was held',
      [[0, 'key'], [5, 'wait', 'A'], [10, 'key'], [20, 'end', 'last']],
      [[20, 'A\n\nlast']], ['A\n\nlast']],
    ['a busy page: the hold goes on until it ends on time, and takes the late keys',
      [[0, 'key'], [5, 'wait', 'A'], [400, 'busy'], [450, 'key'], [455, 'wait', 'B']],
      [[700, 'A\n\nB']], ['A\n\nB']],
    ['a new game drops what is held',
      [[0, 'key'], [5, 'wait', 'A'], [10, 'reset']], [], []],
  ];
  for (const [name, steps, given, region] of cases) {
    it(name, () => {
      const world = announceWorld();
      for (const [at, what, arg] of steps) {
        world.until(at, what === 'busy');
        if (what === 'wait' || what === 'end') {
          world.timing.wait(arg, what === 'end');
        } else if (what === 'key') {
          world.timing.key(arg ?? at);
        } else if (what === 'reset') {
          world.timing.reset();
        }
      }
      world.until(10000);
      assert.deepEqual(world.given, given);
      assert.deepEqual(world.region.entries, region);
      assert.equal(world.region.holding, false);
    });
  }

  it('says that text is still to come while it is held', () => {
    const world = announceWorld();
    world.timing.key(0);
    world.until(5);
    world.timing.wait('A');
    assert.equal(world.region.holding, true);
    world.until(249);
    world.timing.key(249);
    world.until(400);
    assert.deepEqual([world.given, world.region.holding], [[], true]);
    world.until(499);
    assert.deepEqual([world.given, world.region.holding], [[[499, 'A']], false]);
  });
});
