// Every transcript played through the page, key by key and line by line:
// at every pause the current screen is, byte for byte, the transcript's
// screen as a player at a terminal sees it, typed answers included; the
// saved transcript is every screen of the game.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  TRANSCRIPTS, PAUSE, inEachBrowser, openGame, nextWait, screenText, ctrlD,
  pageScreens, typedLines, typeLine, savedTranscript,
} from './harness.mjs';

const transcripts = fs.readdirSync(TRANSCRIPTS)
  .filter((f) => f.endsWith('.in')).map((f) => f.slice(0, -3)).sort();
// Every transcript in a window that holds the game's 80 columns; the full
// games on a phone too, where the paragraphs flow and the text must stay
// the game's.
const PHONE = { width: 360, height: 740 };
const cases = [
  ...transcripts.map((name) => ({ transcript: name, title: name })),
  ...transcripts.filter((name) => name.startsWith('full_game'))
    .map((name) => ({ transcript: name, title: `${name} at 360 px`,
      viewport: PHONE })),
];

inEachBrowser('transcripts', (run) => {
  for (const { transcript, title, viewport } of cases) {
    run.test(title, async (context) => {
      const read = (ending) => fs.readFileSync(
        path.join(TRANSCRIPTS, transcript + ending), 'latin1');
      const input = read('.in');
      const expected = pageScreens(input, read('.out'));
      const typed = typedLines(input);
      const { page, errors } = await openGame(context, run.url, viewport);
      assert.equal(await page.evaluate(() => document.getElementById('view')
        .classList.contains('narrow')), viewport === PHONE);
      let at = await nextWait(page, 0);
      let pause = 0;
      let line = 0;
      while (at.state !== 'ended') {
        if (at.state === 'key') {
          // The pause's own line end comes after the key.
          assert.equal(await screenText(page),
            expected[pause].replace(/\n$/, ''), `screen ${pause + 1}`);
          assert.ok(expected[pause].endsWith(PAUSE + '\n'));
          pause += 1;
          await page.keyboard.press('KeyK');
        } else if (line < typed.length) {
          await typeLine(page, typed[line++]);
        } else {
          await ctrlD(page);
        }
        at = await nextWait(page, at.waits);
      }
      // After the end of input the last screens run on without a pause;
      // the last one with text stays in view.
      const withText = expected.filter((s) => s !== '');
      assert.equal(await screenText(page), withText[withText.length - 1],
        'the last screen');
      assert.equal(await savedTranscript(page), withText.join('\f'),
        'the saved transcript');
      assert.deepEqual(errors, []);
    });
  }
});
