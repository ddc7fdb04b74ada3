// A reload loses nothing: the game under way comes back where it was,
// screens, earlier screens, focus and saved transcript as in a play that
// was never interrupted; a game that ended, or was replaced by New game,
// is not taken up; whatever else is stored is dropped with a word.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  TRANSCRIPTS, inEachBrowser, openGame, nextWait, state, ctrlD,
  pageScreens, typedLines, typeLine, savedTranscript, playLines,
} from './harness.mjs';

const KEPT = 'eskerwyn.game';

// What a player sees of the game, and where the keys go.
const seen = (page) => page.evaluate(() => ({
  screen: document.getElementById('screen-text').textContent,
  earlier: [...document.getElementById('earlier').children]
    .map((e) => e.textContent),
  state: document.body.dataset.state,
  focus: document.activeElement.id,
  status: document.getElementById('status').textContent,
}));

async function reload(page) {
  await page.reload();
  return nextWait(page, 0, 20000);
}

inEachBrowser('a reload', (run) => {
  run.test('at a menu or a pause, takes the game up where it was, to the same end',
    async (context) => {
      const transcript = 'full_game_door_never_opened';
      const read = (ending) => fs.readFileSync(
        path.join(TRANSCRIPTS, transcript + ending), 'latin1');
      const typed = typedLines(read('.in'));
      const expected = pageScreens(read('.in'), read('.out'))
        .filter((s) => s !== '');
      const { page, errors } = await openGame(context, run.url,
        { width: 800, height: 600 });
      // Reloads at the first menu, a pause, a menu deep in the labyrinth
      // and the last pause before the throne room.
      const reloadAt = new Set([3, 8, 20, 33]);
      let at = await state(page);
      let line = 0;
      let steps = 0;
      const reloaded = [];
      while (at.state !== 'ended') {
        steps += 1;
        if (reloadAt.has(steps)) {
          const before = await seen(page);
          const transcriptBefore = await savedTranscript(page);
          at = await reload(page);
          assert.deepEqual(await seen(page), before, `reload at step ${steps}`);
          assert.equal(await savedTranscript(page), transcriptBefore);
          reloaded.push(before.state);
        }
        if (at.state === 'key') {
          await page.keyboard.press('KeyK');
        } else {
          await typeLine(page, typed[line++]);
        }
        at = await nextWait(page, at.waits);
      }
      assert.deepEqual([...new Set(reloaded)].sort(), ['key', 'line']);
      assert.equal(await savedTranscript(page), expected.join('\f'));
      // The end is the end: a reload now starts a new game.
      assert.equal(await page.evaluate((k) => localStorage.getItem(k), KEPT),
        null);
      await reload(page);
      const fresh = await seen(page);
      assert.match(fresh.screen, /^={20}\nVANTORELL: {2}ESKERWYN\n/);
      assert.deepEqual(fresh.earlier, []);
      assert.equal(fresh.status, '');
      assert.deepEqual(errors, []);
    });

  run.test('after Ctrl-D ended the game, or after New game, starts afresh',
    async (context) => {
      const { page, errors } = await openGame(context, run.url);
      const title = (await seen(page)).screen;
      let at = await state(page);
      await page.keyboard.press('KeyK');
      at = await nextWait(page, at.waits);
      await ctrlD(page);
      at = await nextWait(page, at.waits);
      assert.equal(at.state, 'ended');
      await reload(page);
      assert.equal((await seen(page)).screen, title);
      assert.deepEqual((await seen(page)).earlier, []);

      at = await state(page);
      for (const key of ['KeyK', 'KeyK']) {
        await page.keyboard.press(key);
        at = await nextWait(page, at.waits);
      }
      assert.equal(at.state, 'line');
      await page.click('#new-game');
      at = await nextWait(page, at.waits);
      await reload(page);
      assert.equal((await seen(page)).screen, title);
      assert.deepEqual((await seen(page)).earlier, []);
      assert.deepEqual(errors, []);
    });

  // Stored under the game's name by another version, a damaged copy or
  // anybody at all; or under another name.
  const versioned = (kept) => JSON.stringify({ version: 'eskerwyn 1.0.0', kept });
  const stored = [
    { name: 'garbage', value: '{"kept": [[', why: 'could not be read' },
    { name: 'another version', why: 'was played with another version',
      value: JSON.stringify({ version: 'eskerwyn 0.9', kept: [['k', 1]] }) },
    { name: 'a line where a key is asked', why: 'did not play back',
      value: versioned([['l', 'm\n']]) },
    { name: 'more keys than the game has pauses', why: 'did not play back',
      value: versioned([['k', 1], ['k', 1], ['k', 1]]) },
    { name: 'a letter that is no byte', why: 'could not be read',
      value: versioned([['k', 1], ['k', 1], ['l', '\u0100\n']]) },
    { name: 'a huge entry', why: 'could not be read',
      value: versioned([['e', 'x'.repeat(5 * 1024 * 1024), 0]]) },
    { name: 'a number where a list belongs', why: 'could not be read',
      value: '42' },
    { name: 'another game\'s name', key: 'othergame.save', why: null,
      value: versioned([['k', 1]]) },
  ];
  for (const { name, key = KEPT, value, why } of stored) {
    run.test(`drops a kept game that cannot be taken up: ${name}`,
      async (context) => {
        const { page, errors } = await openGame(context, run.url);
        const title = (await seen(page)).screen;
        const version = await page.$eval('#version', (v) => v.textContent);
        const stored = value.replace('eskerwyn 1.0.0', version);
        const kept = await page.evaluate((k, v) => {
          try {
            localStorage.setItem(k, v);
            return true;
          } catch {
            return false;  // larger than this browser keeps for a site
          }
        }, key, stored);
        await reload(page);
        const now = await seen(page);
        assert.equal(now.screen, title);
        assert.deepEqual(now.earlier, []);
        assert.equal(now.state, 'key');
        if (why === null || !kept) {
          assert.equal(now.status, '');
        } else {
          assert.equal(now.status,
            `The game kept from your last visit ${why}, so a new game has begun.`);
          assert.equal(await page.evaluate((k) => localStorage.getItem(k), key),
            null);
        }
        assert.deepEqual(errors, []);
      });
  }
});

// One game at a time in a browser: a second tab takes it over only when
// asked, and then the first keeps it and plays on no more.
inEachBrowser('two tabs', (run) => {
  run.test('a second tab says the game is played in another, and takes it over without a move lost',
    async (context) => {
      const lines = typedLines(fs.readFileSync(
        path.join(TRANSCRIPTS, 'full_game_door_never_opened.in'), 'latin1'));
      const { page: first } = await openGame(context, run.url,
        { width: 800, height: 600 });
      // A few moves in the first tab.
      await playLines(first, lines, 3);
      const second = await context.newPage();
      await second.setViewport({ width: 800, height: 600 });
      await second.goto(run.url);
      const shown = (page) => page.evaluate(() => ({
        state: document.body.dataset.state,
        elsewhere: document.getElementById('elsewhere').hidden
          ? '' : document.getElementById('elsewhere-text').textContent,
        focus: document.activeElement.id,
        screen: document.getElementById('screen-text').textContent,
        kept: localStorage.getItem('eskerwyn.game'),
      }));
      await second.waitForFunction(() => document.body.dataset.state === 'elsewhere');
      let now = await shown(second);
      assert.equal(now.elsewhere, 'The game is being played in another tab.');
      assert.equal(now.focus, 'play-here');
      // The first plays on, and keeps what it plays.
      await first.bringToFront();
      let at = await state(first);
      if (at.state === 'key') {
        await first.keyboard.press('KeyK');
        at = await nextWait(first, at.waits);
      }
      await typeLine(first, 'l');
      at = await nextWait(first, at.waits);
      const before = await shown(first);
      // Taken over: the second comes to where the first was.
      await second.bringToFront();
      await second.click('#play-here');
      await second.waitForFunction((waits) =>
        Number(document.body.dataset.waits) > 0, {}, 0);
      now = await shown(second);
      assert.equal(now.screen, before.screen);
      assert.equal(now.state, before.state);
      const taken = await shown(first);
      assert.equal(taken.state, 'elsewhere');
      assert.equal(taken.elsewhere, 'The game is now being played in another tab.');
      // Keys in the first tab now do nothing, and store nothing (but
      // Enter, which presses Play here, with the focus).
      await first.bringToFront();
      await first.keyboard.press('KeyK');
      await first.keyboard.press('KeyQ');
      assert.equal((await shown(first)).state, 'elsewhere');
      assert.equal((await shown(first)).kept, now.kept);
      // The second plays on from there; reloaded, it has every move.
      await second.bringToFront();
      at = await state(second);
      await second.keyboard.press('KeyK');
      at = await nextWait(second, at.waits);
      const played = await shown(second);
      await second.reload();
      await nextWait(second, 0, 20000);
      assert.equal((await shown(second)).screen, played.screen);
    }, { engines: ['chromium', 'firefox'] });
});
