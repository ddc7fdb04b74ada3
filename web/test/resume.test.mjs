// A reload loses nothing: the game under way comes back where it was,
// screens, earlier screens, focus and saved transcript as in a play that
// was never interrupted; a game that ended, or was replaced by New game,
// is not taken up; whatever else is stored is dropped with a word.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  TRANSCRIPTS, inEachBrowser, openGame, nextWait, state, ctrlD,
  pageScreens, typedLines, typeLine, savedTranscript,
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
