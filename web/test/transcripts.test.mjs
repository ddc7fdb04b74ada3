// Every transcript played through the page, a key or a line at a time:
// each screen the page shows at a pause, and the last one, is the
// transcript's screen as a player at a terminal sees it, echo included.
import { it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  TRANSCRIPTS, inEachBrowser, openGame, nextWait, screen, shown, ctrlD,
} from './harness.mjs';

const PROMPTS = [
  'Actions:  (M)ove  (L)ook  (S)neak  (Q)uit  :  ',
  'Which way do you go?  ',
  'Are you sure you wish to quit?  ',
  '(E)xamine Chest  ',
  '(E)xamine Door  ',
];

// A tab moves the cursor to the next multiple of eight columns.
function expandTabs(line) {
  let out = '';
  for (const c of line) {
    out += c === '\t' ? ' '.repeat(8 - (out.length % 8)) : c;
  }
  return out;
}

// The transcript as a terminal shows it: where a read waited for a typed
// line, the line is echoed after its prompt and its Enter ends that line,
// so the game's own line end then shows as an empty line.
export function terminalScreens(input, output) {
  const typed = input.split('\n');
  if (typed[typed.length - 1] === '') {
    typed.pop();
  }
  let next = 0;
  let pending = '';
  let ended = false;
  const lines = output.split('\n');
  const result = [];
  for (const line of lines) {
    if (ended || !PROMPTS.some((prompt) => line.startsWith(prompt))) {
      result.push(line);
      continue;
    }
    if (pending.trim() !== '') {
      pending = pending.replace(/^\s*\S/, '');
      result.push(line);
      continue;
    }
    // The read waits: lines are typed until one has a letter.  Each Enter
    // starts a line; the game's own line end then ends the last one.
    let echo = line;
    while (true) {
      if (next >= typed.length) {
        ended = true;
        break;
      }
      const text = typed[next++];
      result.push(echo + text);
      echo = '';
      if (text.trim() !== '') {
        pending = text.replace(/^\s*\S/, '');
        break;
      }
    }
    result.push(echo);
  }
  // One screen per pause; a form feed after the end of input is a line end.
  const screens = result.join('\n').split('\f');
  return screens.map((s) => s.split('\n').map((l) => expandTabs(l).trimEnd()));
}

const cases = fs.readdirSync(TRANSCRIPTS).filter((f) => f.endsWith('.in'))
  .map((f) => f.slice(0, -3)).sort();

inEachBrowser('transcripts', (run) => {
  for (const transcript of cases) {
    it(transcript, async () => {
      const input = fs.readFileSync(path.join(TRANSCRIPTS, `${transcript}.in`), 'latin1');
      const output = fs.readFileSync(path.join(TRANSCRIPTS, `${transcript}.out`), 'latin1');
      const expected = terminalScreens(input, output);
      const typed = input.split('\n');
      if (typed[typed.length - 1] === '') {
        typed.pop();
      }
      const { page, errors } = await openGame(run.browser, run.url);
      let at = await nextWait(page, 0);
      let pause = 0;
      let line = 0;
      while (at.state !== 'ended') {
        if (at.state === 'key') {
          // The screen since the last clear ends in the pause prompt.
          const want = shown(expected[pause]);
          assert.deepEqual(shown(await screen(page)), want,
            `screen ${pause + 1}`);
          pause += 1;
          await page.keyboard.press('KeyK');
        } else if (line < typed.length) {
          await page.keyboard.type(typed[line++]);
          await page.keyboard.press('Enter');
        } else {
          await ctrlD(page);
        }
        at = await nextWait(page, at.waits);
      }
      // After the end of input the last screens run on without a clear.
      const rest = expected.slice(pause).flat();
      assert.deepEqual(shown(await screen(page)).slice(-shown(rest).length),
        shown(rest), 'the last screen');
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});
