// What a player at the page does: keys at a pause, line editing, Ctrl-D,
// a tap, a paste, the screen reader switch; and where the page loads from.
import { it } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  SITE, PAUSE, inEachBrowser, openGame, nextWait, state, screen, shown,
  ctrlD,
} from './harness.mjs';

const MENU = 'Actions:  (M)ove  (L)ook  (S)neak  (Q)uit  :';

async function text(page) {
  return shown(await screen(page)).join('\n');
}

// True when nothing happens for `ms`: the game still waits where it did.
async function quietWaits(page, at, ms = 300) {
  await new Promise((resolve) => setTimeout(resolve, ms));
  return state(page).then((now) => now.waits === at.waits &&
    now.state === at.state);
}

async function toFirstMenu(page) {
  let at = await state(page);
  while (at.state === 'key') {
    await page.keyboard.press('KeyK');
    at = await nextWait(page, at.waits);
  }
  assert.equal(at.state, 'line');
  assert.match(await text(page), /Actions: {2}\(M\)ove/);
  return at;
}

// Whether the page's accessibility tree has a node named `text`: read
// whole over CDP in Chromium, looked up by name over BiDi in Firefox.
async function accessible(page, name, text) {
  if (name === 'firefox') {
    return (await page.$(`::-p-aria(${text})`)) !== null;
  }
  const tree = await page.accessibility.snapshot({ interestingOnly: false });
  const names = [];
  (function walk(node) {
    if (node.name) {
      names.push(node.name.trim());
    }
    (node.children || []).forEach(walk);
  })(tree);
  return names.includes(text);
}

async function paste(page, data) {
  await page.$eval('#terminal textarea', (area, data) => {
    const transfer = new DataTransfer();
    transfer.setData('text/plain', data);
    area.dispatchEvent(new ClipboardEvent('paste', {
      clipboardData: transfer, bubbles: true, cancelable: true,
    }));
  }, data);
}

inEachBrowser('the page', (run) => {
  const { name } = run;
  it('a pause waits for one key and does not echo it', async () => {
    const { page } = await openGame(run.browser, run.url);
    const at = await state(page);
    assert.equal(at.state, 'key');
    assert.ok(await quietWaits(page, at), 'the pause did not wait');
    await page.keyboard.press('KeyX');
    const next = await nextWait(page, at.waits);
    assert.equal(next.state, 'key');
    assert.equal(next.waits, at.waits + 1);
    const rows = shown(await screen(page));
    assert.match(rows[0], /^Tracking the King/);
    assert.equal(rows[rows.length - 1], PAUSE);
    await page.close();
  });

  it('an arrow or a function key is one key at a pause, a modifier none',
    async () => {
      const { page } = await openGame(run.browser, run.url);
      let at = await state(page);
      await page.keyboard.down('Shift');
      await page.keyboard.up('Shift');
      await page.keyboard.down('Control');
      await page.keyboard.up('Control');
      assert.ok(await quietWaits(page, at), 'a modifier ended the pause');
      await page.keyboard.press('ArrowUp');
      at = await nextWait(page, at.waits);
      assert.equal(at.state, 'key', 'the arrow ended more than one pause');
      await page.keyboard.press('F2');
      at = await nextWait(page, at.waits);
      assert.equal(at.state, 'line');
      // Nothing of either key answers the menu; an arrow here is ignored.
      await page.keyboard.press('ArrowLeft');
      assert.ok(await quietWaits(page, at));
      await page.keyboard.type('q');
      await page.keyboard.press('Enter');
      await nextWait(page, at.waits);
      assert.match(await text(page), /Are you sure you wish to quit\?/);
      assert.doesNotMatch(await text(page), /Please select/);
      await page.close();
    });

  it('Backspace edits the line before Enter', async () => {
    const { page } = await openGame(run.browser, run.url);
    const at = await toFirstMenu(page);
    await page.keyboard.type('x');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('s');
    await page.keyboard.press('Enter');
    await nextWait(page, at.waits);
    const shownText = await text(page);
    assert.ok(shownText.includes(`${MENU}  s\n\nSneaking...`), shownText);
    assert.doesNotMatch(shownText, /Please select/);
    await page.close();
  });

  it('Ctrl-D on an empty line ends the game, and a new one can start',
    async () => {
      const { page } = await openGame(run.browser, run.url);
      const at = await toFirstMenu(page);
      await ctrlD(page);
      const end = await nextWait(page, at.waits);
      assert.equal(end.state, 'ended');
      assert.match(await text(page), /Please select an appropriate letter\./);
      assert.equal(await page.$eval('#status', (s) => s.textContent),
        'The game has ended.');
      await page.click('#new-game');
      await page.waitForFunction(() => document.body.dataset.state === 'key',
        { polling: 20 });
      assert.match(await text(page), /VANTORELL: {2}ESKERWYN/);
      await page.close();
    });

  it('a tap on the terminal continues a pause', async () => {
    const { page } = await openGame(run.browser, run.url);
    const at = await state(page);
    await page.click('#terminal');
    const next = await nextWait(page, at.waits);
    assert.equal(next.waits, at.waits + 1);
    assert.match(shown(await screen(page))[0], /^Tracking the King/);
    await page.close();
  });

  // Firefox hands a script's ClipboardEvent no data (getData gives ''),
  // and a headless browser has no clipboard to paste from with Ctrl-V.
  it('pasted lines answer prompt after prompt, a long line too',
    { skip: name === 'firefox' && 'Firefox withholds the data of a paste event a script makes' },
    async () => {
      const { page } = await openGame(run.browser, run.url);
      let at = await toFirstMenu(page);
      // An empty line for the pause after Sneak, as a player would type.
      await paste(page, 's\n\nq\ny\n');
      await page.waitForFunction(() => document.body.dataset.state === 'key',
        { polling: 20 });
      assert.match(await text(page), /Exiting\.\.\./);
      await page.close();

      const second = await openGame(run.browser, run.url);
      at = await toFirstMenu(second.page);
      const started = Date.now();
      await paste(second.page, ' '.repeat(100000) + 'q\n');
      // The page answers while the game works through the blanks.
      const answered = await second.page.evaluate(() => 1 + 1);
      assert.equal(answered, 2);
      at = await nextWait(second.page, at.waits, 30000);
      assert.equal(at.state, 'line');
      assert.match(await text(second.page), /Are you sure you wish to quit/);
      assert.ok(Date.now() - started < 30000);
      assert.deepEqual(second.errors, []);
      await second.page.close();
    });

  it('the screen reader switch puts the text in the accessibility tree',
    async () => {
      const { page } = await openGame(run.browser, run.url);
      assert.equal(await accessible(page, name, PAUSE), false,
        'the terminal is in the tree with the switch off');
      await page.click('#screen-reader');
      // New text is announced: write some by ending the pause.
      const at = await state(page);
      await page.keyboard.press('KeyK');
      await nextWait(page, at.waits);
      const deadline = Date.now() + 5000;
      let found = false;
      while (!found && Date.now() < deadline) {
        found = await accessible(page, name, PAUSE);
      }
      assert.ok(found, 'the screen is not in the accessibility tree');
      // The choice is remembered across visits.
      await page.reload();
      await page.waitForFunction(() => Number(document.body.dataset.waits) > 0,
        { polling: 20 });
      assert.equal(await page.$eval('#screen-reader', (c) => c.checked), true);
      await page.click('#screen-reader');
      await page.close();
    });

  it('80 columns fit the window, a phone\'s too', async () => {
    for (const [width, height] of [[360, 640], [800, 600], [1920, 1080]]) {
      const page = await run.browser.newPage();
      await page.setViewport({ width, height });
      await page.goto(run.url);
      await page.waitForFunction(() => Number(document.body.dataset.waits) > 0,
        { polling: 20 });
      const fit = await page.evaluate(() => {
        const screenBox = document.querySelector('#terminal .xterm-screen')
          .getBoundingClientRect();
        const rows = [...document.querySelectorAll('#terminal .xterm-rows > div')]
          .map((row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd());
        return { right: screenBox.right, width: window.innerWidth, rows };
      });
      assert.ok(fit.right <= fit.width, `${width} px: the terminal is cut off`);
      // The title's credit line stands whole on one row.
      assert.ok(fit.rows.includes('A text adventure by Corwin Ashdale'),
        `${width} px: ${fit.rows.join('|')}`);
      await page.close();
    }
  });

  it('every request goes to the site itself', async () => {
    const page = await run.browser.newPage();
    const requests = [];
    page.on('request', (request) => requests.push(request.url()));
    await page.goto(run.url);
    await page.waitForFunction(() => Number(document.body.dataset.waits) > 0,
      { polling: 20 });
    assert.ok(requests.length >= 5, requests.join(' '));
    for (const request of requests) {
      assert.ok(request.startsWith(run.url) || request.startsWith('data:'),
        request);
    }
    await page.close();
  });

  it('plays opened straight from disk', async () => {
    const file = pathToFileURL(path.join(SITE, 'index.html')).href;
    const { page, errors } = await openGame(run.browser, file);
    await toFirstMenu(page);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('an error in the page is shown in the page', async () => {
    const { page } = await openGame(run.browser, run.url);
    // From the page's own origin, as its own code would throw it.
    await page.addScriptTag({
      content: "setTimeout(() => { throw new Error('the lamp went out'); });",
    });
    await page.waitForFunction(() =>
      document.getElementById('status').textContent.includes('the lamp went out'),
    { polling: 20, timeout: 5000 });
    await page.close();
  });
});
