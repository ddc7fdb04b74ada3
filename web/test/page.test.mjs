// What a player at the page does: keys and taps at a pause, answers and
// Ctrl-D at a menu, type-ahead, the keyboard alone, text sizes, narrow and
// wide windows, saving the transcript, the end, and bad input.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  SITE, PAUSE, MENU, inEachBrowser, openGame, nextWait, state, screenText,
  ctrlD, startServer, reloadAndPlay, TRANSCRIPTS, typedLines, playLines,
  larger,
} from './harness.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// True when nothing happens for `ms`: the game still waits where it did.
async function stillWaiting(page, at, ms = 300) {
  await sleep(ms);
  const now = await state(page);
  return now.waits === at.waits && now.state === at.state;
}

// Through the title and prologue to the first action menu.
async function toFirstMenu(page) {
  let at = await state(page);
  while (at.state === 'key') {
    await page.keyboard.press('KeyK');
    at = await nextWait(page, at.waits);
  }
  assert.equal(at.state, 'line');
  assert.ok((await screenText(page)).endsWith(MENU));
  return at;
}

async function answer(page, text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

// A whole game's answers, the door opened at (2, 4) on its 37th line and
// the chest left at (2, 0) on its 19th.
const FREED = typedLines(fs.readFileSync(
  path.join(TRANSCRIPTS, 'full_game_prisoner_freed.in'), 'utf8'));

// Where the text that follows `after` (the answer echoed at a Back
// menu) starts,
// and where the wait's end stands, in the window (the hint to tap at a
// pause on a touch screen, else the answer field), once drawn; and the
// window's foot that the controls leave free.
const whereNewText = (page, after) => page.evaluate(async (after) => {
  // As drawn: a browser may still move what it has just laid out.
  await new Promise((resolve) =>
    requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const text = document.getElementById('screen-text');
  // The echo is a text of its own, after its prompt's.
  const echo = [...text.childNodes].reverse().find((node) =>
    node instanceof Text && node.data === after &&
    node.previousSibling?.data?.endsWith('(B)ack  :  '));
  const found = echo !== undefined;
  const range = document.createRange();
  range.setStartAfter(echo || text);
  range.setEnd(text, text.childNodes.length);
  const first = [...range.getClientRects()].find((r) => r.height > 0);
  const hint = document.getElementById('hint');
  const end = (hint.offsetHeight > 0 ? hint : document.getElementById('answer'))
    .getBoundingClientRect();
  const controls = document.getElementById('controls');
  const foot = getComputedStyle(controls).position === 'sticky'
    ? controls.getBoundingClientRect().top : innerHeight;
  return { found, top: first.top, end: end.bottom, foot: Math.min(foot, innerHeight),
    line: parseFloat(getComputedStyle(text.parentNode).lineHeight) };
}, after);

const focused = (page) => page.evaluate(() => document.activeElement.id);

async function paste(page, data) {
  return page.evaluate((data) => {
    const transfer = new DataTransfer();
    transfer.setData('text/plain', data);
    // Firefox leaves a constructed event's clipboardData out.
    const event = new ClipboardEvent('paste',
      { bubbles: true, cancelable: true });
    Object.defineProperty(event, 'clipboardData', { value: transfer });
    const start = performance.now();
    document.getElementById('answer').dispatchEvent(event);
    return performance.now() - start;
  }, data);
}

inEachBrowser('the page', (run) => {
  run.test('a pause waits for one key, unechoed; modifiers and Tab are none',
    async (context) => {
      const { page, errors } = await openGame(context, run.url);
      const at = await state(page);
      assert.equal(at.state, 'key');
      for (const key of ['Shift', 'Control', 'Alt', 'Meta']) {
        await page.keyboard.press(key);
      }
      assert.ok(await stillWaiting(page, at), 'a modifier ended the pause');
      await page.keyboard.press('Tab');
      assert.ok(await stillWaiting(page, at), 'Tab ended the pause');
      assert.equal(await focused(page), 'smaller');
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      assert.equal(await focused(page), 'answer');
      await page.keyboard.press('KeyX');
      const next = await nextWait(page, at.waits);
      assert.equal(next.state, 'key');
      const text = await screenText(page);
      assert.match(text, /^Tracking the King/);
      assert.ok(text.endsWith(PAUSE));
      assert.equal(await page.$eval('#answer', (a) => a.value), '');
      assert.deepEqual(errors, []);
    });

  run.test('keys a menu has no use for do nothing there, and end a pause',
    async (context) => {
      const { page } = await openGame(context, run.url);
      let at = await state(page);
      for (const key of ['Escape', 'F2']) {
        await page.keyboard.press(key);
        at = await nextWait(page, at.waits);
      }
      assert.equal(at.state, 'line');
      for (const key of ['Escape', 'F2', 'ArrowUp', 'ArrowDown', 'PageDown']) {
        await page.keyboard.press(key);
      }
      assert.ok(await stillWaiting(page, at));
      assert.ok((await screenText(page)).endsWith(MENU));
    });

  run.test('a click on the screen ends a pause', async (context) => {
    const { page } = await openGame(context, run.url);
    const at = await state(page);
    await page.click('#screen');
    const next = await nextWait(page, at.waits);
    assert.match(await screenText(page), /^Tracking the King/);
    assert.equal(next.state, 'key');
    assert.equal(await focused(page), 'answer');
  });

  run.test('an answer is echoed after its prompt; letters typed ahead answer the prompts that follow',
    async (context) => {
      const { page } = await openGame(context, run.url);
      let at = await toFirstMenu(page);
      await answer(page, 'sq');
      at = await nextWait(page, at.waits);
      assert.equal(at.state, 'key');
      assert.match(await screenText(page), new RegExp(
        MENU.replace(/[()]/g, '\\$&') + 'sq\n\nSneaking\\.\\.\\.'));
      await page.keyboard.press('KeyK');
      at = await nextWait(page, at.waits);
      // The q was read with the s: the quit dialogue asked at once.
      assert.equal(at.state, 'line');
      assert.ok((await screenText(page)).endsWith(
        'Are you sure you wish to quit?  (Y)es or (N)o  :  '));
    });

  run.test('Ctrl-D at a pause ends the input: the game plays out and ends',
    async (context) => {
      const { page, errors } = await openGame(context, run.url);
      const at = await state(page);
      await ctrlD(page);
      const end = await nextWait(page, at.waits);
      assert.equal(end.state, 'ended');
      assert.equal(end.waits, at.waits, 'nothing waited after it');
      assert.equal(await page.$eval('#ended', (s) => s.textContent),
        'The game has ended.');
      assert.equal(await focused(page), 'new-game');
      assert.deepEqual(errors, []);
    });

  run.test('Ctrl-D at a menu ends the input; New game starts afresh',
    async (context) => {
      const { page } = await openGame(context, run.url);
      const at = await toFirstMenu(page);
      await ctrlD(page);
      const end = await nextWait(page, at.waits);
      assert.equal(end.state, 'ended');
      assert.ok((await screenText(page)).includes(
        'Please select an appropriate letter.'));
      await page.keyboard.press('Enter');  // on New game, where focus is
      const again = await nextWait(page, end.waits);
      assert.equal(again.state, 'key');
      assert.match(await screenText(page), /^=+\nVANTORELL: {2}ESKERWYN/);
      assert.equal(await focused(page), 'answer');
    });

  run.test('Tab reaches every control in order, with a visible focus, and leaves',
    async (context) => {
      const { page } = await openGame(context, run.url);
      assert.equal(await focused(page), 'answer');
      const order = [];
      for (let i = 0; i < 4; i += 1) {
        await page.keyboard.press('Tab');
        order.push(await focused(page));
        const outline = await page.evaluate(() =>
          getComputedStyle(document.activeElement).outlineStyle);
        assert.notEqual(outline, 'none', `no focus ring on ${order[i]}`);
      }
      assert.deepEqual(order, ['smaller', 'larger', 'save', 'new-game']);
      // No trap: past the last control the focus leaves them.
      await page.keyboard.press('Tab');
      assert.ok(!['smaller', 'larger', 'save', 'new-game']
        .includes(await focused(page)), 'the focus is held');
    });

  run.test('at a phone\'s width the answer\'s focus stays in its own row and in the window',
    async (context) => {
      const { page } = await openGame(context, run.url,
        { width: 360, height: 740 });
      await toFirstMenu(page);
      const seen = await page.evaluate(() => {
        const answer = document.getElementById('answer');
        answer.focus();
        const style = getComputedStyle(answer);
        const box = answer.getBoundingClientRect();
        // How far the focus is drawn outside the field's own box.
        const out = style.outlineStyle === 'none' ? 0
          : parseFloat(style.outlineWidth) + parseFloat(style.outlineOffset);
        const range = document.createRange();
        range.selectNodeContents(document.getElementById('screen-text'));
        const rows = [...range.getClientRects()].filter((r) => r.height > 0);
        // The row above the field's, where the question starts or goes on.
        const above = rows.filter((r) => r.bottom <= box.top + 1).pop();
        return { top: box.top - out, bottom: box.bottom + out,
          left: box.left - out, right: box.right + out,
          width: document.documentElement.clientWidth,
          above: above ? above.bottom : -Infinity,
          line: parseFloat(getComputedStyle(answer.parentNode).lineHeight),
          fontSize: parseFloat(style.fontSize) };
      });
      const text = JSON.stringify(seen);
      assert.ok(seen.left >= 0 && seen.right <= seen.width, text);
      assert.ok(seen.top >= seen.above - 0.5, text);
    });

  run.test('on a phone the controls are in view during play, and reached with Tab they leave the question in view',
    async (context) => {
      const { page } = await openGame(context, run.url,
        { width: 360, height: 740 });
      await toFirstMenu(page);
      const seen = () => page.evaluate(() => {
        const box = (id) => {
          const { top, bottom } = document.getElementById(id).getBoundingClientRect();
          return { top, bottom };
        };
        return { answer: box('answer'), larger: box('larger'),
          controls: box('controls'), height: innerHeight,
          focus: document.activeElement.id };
      });
      for (const step of ['at the menu', 'Tab', 'Tab']) {
        if (step === 'Tab') {
          await page.keyboard.press('Tab');
        }
        const at = await seen();
        const text = `${step}: ${JSON.stringify(at)}`;
        assert.ok(at.larger.top >= 0 && at.larger.bottom <= at.height + 0.5, text);
        // The question's row, where the field is, above the controls.
        assert.ok(at.answer.top >= 0 && at.answer.bottom <= at.controls.top + 1, text);
      }
      assert.equal((await seen()).focus, 'larger');
    });

  run.test('at a pause the answer field shows nothing and takes no room',
    async (context) => {
      const { page } = await openGame(context, run.url);
      const field = () => page.evaluate(() => {
        const answer = document.getElementById('answer');
        return { opacity: getComputedStyle(answer).opacity,
          width: answer.getBoundingClientRect().width,
          focused: document.activeElement === answer };
      });
      let at = await state(page);
      assert.equal(at.state, 'key');
      const atPause = await field();
      assert.equal(atPause.opacity, '0');
      assert.ok(atPause.width <= 1, JSON.stringify(atPause));
      assert.ok(atPause.focused, 'the keys go to the field');
      at = await toFirstMenu(page);
      const atMenu = await field();
      assert.equal(atMenu.opacity, '1');
      assert.ok(atMenu.width > 1, JSON.stringify(atMenu));
    });

  run.test('a control clicked at a menu gives the keys back to the answer',
    async (context) => {
      const { page } = await openGame(context, run.url);
      let at = await toFirstMenu(page);
      // No real download: the saved transcript's link is caught.
      await page.evaluate(() => {
        HTMLAnchorElement.prototype.click = function () {};
      });
      for (const control of ['smaller', 'larger', 'save']) {
        await page.click(`#${control}`);
        assert.equal(await focused(page), 'answer', control);
        await answer(page, 'q');
        at = await nextWait(page, at.waits);
        assert.match(await screenText(page),
          /\(Q\)uit  :  q\n\nAre you sure you wish to quit\?  \(Y\)es or \(N\)o  :  $/,
          control);
        await answer(page, 'n');
        at = await nextWait(page, at.waits);
        assert.equal(at.state, 'key', control);
        await page.keyboard.press('KeyK');
        at = await nextWait(page, at.waits);
      }
      assert.equal(at.state, 'line');
      assert.equal(await focused(page), 'answer');
    });

  run.test('a control reached with Tab keeps the focus for its Enter; a letter still answers',
    async (context) => {
      const { page } = await openGame(context, run.url);
      let at = await toFirstMenu(page);
      const size = () => page.$eval('#screen',
        (s) => parseFloat(getComputedStyle(s).fontSize));
      const start = await size();
      await page.keyboard.press('Tab');
      await page.keyboard.press('Tab');
      assert.equal(await focused(page), 'larger');
      await page.keyboard.press('Enter');
      assert.ok(await size() > start, 'Enter did not press Larger');
      assert.equal(await focused(page), 'larger');
      await answer(page, 'q');
      at = await nextWait(page, at.waits);
      assert.match(await screenText(page), /\(Q\)uit  :  q\n\nAre you sure/);
      assert.equal(await focused(page), 'answer');
    });

  run.test('a control clicked at a pause hands the focus to the next menu',
    async (context) => {
      const { page } = await openGame(context, run.url);
      let at = await state(page);
      assert.equal(at.state, 'key');
      await page.click('#larger');
      at = await toFirstMenu(page);
      assert.equal(await focused(page), 'answer');
      await answer(page, 's');
      at = await nextWait(page, at.waits);
      assert.ok((await screenText(page)).includes('Sneaking'));
    });

  run.test('at a pause Enter and Space press a control reached with Tab, and go on after one is clicked',
    async (context) => {
      const { page } = await openGame(context, run.url);
      const size = () => page.$eval('#screen',
        (s) => parseFloat(getComputedStyle(s).fontSize));
      let at = await state(page);
      assert.equal(at.state, 'key');
      await page.keyboard.press('Tab');
      await page.keyboard.press('Tab');
      assert.equal(await focused(page), 'larger');
      for (const key of ['Enter', ' ']) {
        const before = await size();
        await page.keyboard.press(key);
        assert.ok(await size() > before, `${key} did not press Larger`);
        assert.ok(await stillWaiting(page, at), `${key} ended the pause`);
      }
      // The title's pause, then the prologue's.
      for (const key of ['Enter', ' ']) {
        assert.equal(at.state, 'key');
        await page.click('#larger');
        const clicked = await size();
        await page.keyboard.press(key);
        at = await nextWait(page, at.waits);
        assert.equal(await size(), clicked, `${key} pressed Larger again`);
      }
      assert.equal(at.state, 'line');
    });

  run.test('text size: at least 16 px by default, Smaller and Larger remembered',
    async (context) => {
      const { page } = await openGame(context, run.url);
      const size = () => page.$eval('#screen',
        (s) => parseFloat(getComputedStyle(s).fontSize));
      const start = await size();
      assert.ok(start >= 16, `${start} px`);
      await page.click('#larger');
      await page.click('#larger');
      const larger = await size();
      assert.ok(larger > start);
      await page.reload();
      await nextWait(page, 0, 20000);
      assert.equal(await size(), larger, 'not remembered');
      for (let i = 0; i < 4; i += 1) {
        await page.click('#smaller');
      }
      assert.ok(await size() < start);
    });

  run.test('a wide window shows the game\'s 80 columns unwrapped, centred',
    async (context) => {
      const { page } = await openGame(context, run.url,
        { width: 1920, height: 1080 });
      const fit = await page.evaluate(() => {
        const screen = document.getElementById('screen');
        const probe = document.createElement('span');
        probe.textContent = 'M'.repeat(80);
        screen.before(probe);
        const columns = probe.getBoundingClientRect().width;
        probe.remove();
        const box = screen.getBoundingClientRect();
        return { columns, width: box.width, left: box.left,
          right: document.documentElement.clientWidth - box.right };
      });
      assert.ok(fit.width >= fit.columns - 1, JSON.stringify(fit));
      assert.ok(Math.abs(fit.left - fit.right) < 2, JSON.stringify(fit));
      // Every line of the title screen is one line on the page.
      const lines = (await screenText(page)).split('\n').length;
      const rows = await page.$eval('#screen', (s) => Math.round(
        (s.lastChild.previousSibling ? s.scrollHeight : 0) /
        parseFloat(getComputedStyle(s).lineHeight)));
      assert.ok(rows >= lines);
    });

  // Each visual line of the current screen's flowing paragraphs, as its
  // words: the text, and where each word's box starts and ends.
  const flowingLines = (page) => page.evaluate(() => {
    const screen = document.getElementById('screen');
    const right = screen.getBoundingClientRect().right;
    const paragraphs = [];
    for (const span of screen.querySelectorAll('.flow')) {
      const lines = [];
      const texts = document.createTreeWalker(span, NodeFilter.SHOW_TEXT);
      for (let node = texts.nextNode(); node; node = texts.nextNode()) {
        // A word kept with its stops moves as one.
        const kept = node.parentElement.classList.contains('kept');
        for (const match of kept ? [{ 0: node.data, index: 0 }]
          : node.data.matchAll(/\S+/g)) {
          const range = document.createRange();
          range.setStart(node, match.index);
          range.setEnd(node, match.index + match[0].length);
          const rects = [...range.getClientRects()];
          const first = rects[0];
          const last = rects[rects.length - 1];
          const word = { text: match[0], left: first.left, right: last.right,
            width: rects.reduce((sum, r) => sum + r.width, 0) };
          const line = lines[lines.length - 1];
          if (line && Math.abs(line.top - first.top) < 2 && rects.length === 1) {
            line.words.push(word);
          } else {
            lines.push({ top: last.top, words: [word] });
          }
        }
      }
      paragraphs.push(lines);
    }
    const space = (() => {
      const probe = document.createElement('span');
      probe.textContent = ' '.repeat(10);
      probe.style.whiteSpace = 'pre';
      screen.prepend(probe);
      const width = probe.getBoundingClientRect().width / 10;
      probe.remove();
      return width;
    })();
    return { right, space, paragraphs };
  });

  // Where a row ends inside a word of the closing text's paragraphs: the
  // text of the row so far and the character that starts the next one.
  const breaksInWords = (page) => page.evaluate(() => {
    const breaks = [];
    for (const span of document.querySelectorAll('.flow')) {
      if (!span.textContent.includes('example.com')) {
        continue;
      }
      const walker = document.createTreeWalker(span, NodeFilter.SHOW_TEXT);
      let row = '';
      let top = null;
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        for (let i = 0; i < node.data.length; i += 1) {
          const range = document.createRange();
          range.setStart(node, i);
          range.setEnd(node, i + 1);
          const box = [...range.getClientRects()].pop();
          if (!box) {
            continue;
          }
          if (top !== null && Math.abs(box.top - top) > 2 &&
              /\S$/.test(row) && /\S/.test(node.data[i])) {
            breaks.push([row.slice(-30), node.data[i]]);
          }
          if (top === null || Math.abs(box.top - top) > 2) {
            row = '';
          }
          top = box.top;
          row += node.data[i];
        }
      }
    }
    return breaks;
  });

  for (const width of [360, 447]) {
    run.test(`at ${width} px a web address too wide for its row breaks after a "/" only`,
      async (context) => {
        const { page } = await openGame(context, run.url, { width, height: 900 });
        let at = await playLines(page, FREED, FREED.length);
        while (at.state === 'key') {
          await page.keyboard.press('KeyK');
          at = await nextWait(page, at.waits);
        }
        const breaks = await breaksInWords(page);
        assert.ok(breaks.every(([row]) => row.endsWith('/')),
          JSON.stringify(breaks));
      });
  }

  for (const width of [320, 360]) {
    run.test(`a ${width} px phone flows each paragraph to its width, the game's text unchanged`,
      async (context) => {
        const { page } = await openGame(context, run.url,
          { width, height: 640 });
        const view = await page.evaluate(() => ({
          scrollWidth: document.documentElement.scrollWidth,
          width: document.documentElement.clientWidth,
          font: parseFloat(getComputedStyle(
            document.getElementById('screen')).fontSize),
        }));
        assert.ok(view.scrollWidth <= view.width, JSON.stringify(view));
        assert.ok(view.font >= 16, JSON.stringify(view));
        let at = await state(page);
        for (let screen = 0; screen < 2; screen += 1) {
          const { right, space, paragraphs } = await flowingLines(page);
          assert.ok(paragraphs.length >= 2);
          for (const lines of paragraphs) {
            lines.forEach((line, i) => {
              const next = lines[i + 1];
              if (!next) {
                return;
              }
              // The next line's first word would not have fitted here.
              const end = line.words[line.words.length - 1].right;
              assert.ok(end + space + next.words[0].width > right - 0.5,
                `"${line.words.map((w) => w.text).join(' ')}" then ` +
                `"${next.words[0].text}": ${end} + ${space} + ` +
                `${next.words[0].width} <= ${right}`);
            });
          }
          // The pause prompt is never broken before its dots.
          const prompt = paragraphs[paragraphs.length - 1];
          assert.notEqual(prompt[prompt.length - 1].words[0].text, '.',
            JSON.stringify(prompt));
          await page.keyboard.press('KeyK');
          at = await nextWait(page, at.waits);
        }
        // The text is the game's, line ends and double blanks included.
        assert.match(await screenText(page), /^Your current position: {2}\(0, 0\)\n/);
        const earlier = await page.$eval('#earlier', (e) => e.textContent);
        assert.ok(earlier.includes('Your set-up for killing the King was the ' +
          'finest of your career, and still \nhe knew you were coming.  No ' +
          'doubt a false friend of yours warned him.\n'), earlier);
      });
  }

  run.test('a window that holds 80 columns keeps every line as written; resized, it flows',
    async (context) => {
      const { page } = await openGame(context, run.url,
        { width: 1000, height: 800 });
      const lines = async () => (await flowingLines(page)).paragraphs
        .map((p) => p.length);
      const wide = await lines();
      // The first prologue's paragraphs: 2 and 3 lines, as the game wrote.
      assert.deepEqual(wide.slice(0, 2), [2, 3]);
      await page.setViewport({ width: 400, height: 800 });
      await page.waitForFunction(() =>
        document.getElementById('view').classList.contains('narrow'));
      const narrow = await lines();
      assert.ok(narrow[0] > 2, JSON.stringify(narrow));
      // Larger text in the wide window: at 1.5 times, 80 columns no longer
      // fit in 1000 px.
      await page.setViewport({ width: 1000, height: 800 });
      await page.waitForFunction(() =>
        !document.getElementById('view').classList.contains('narrow'));
      for (let i = 0; i < 3; i += 1) {
        await page.click('#larger');
      }
      await page.waitForFunction(() =>
        document.getElementById('view').classList.contains('narrow'));
    });

  for (const [where, viewport, times] of [
    ['a 360 x 740 phone', { width: 360, height: 740, isMobile: true, hasTouch: true }, 0],
    ['1280 x 800 with Larger three times', { width: 1280, height: 800 }, 3],
  ]) {
    run.test(`on ${where} the text after an answer is in view at the pause, its prompt too`,
      async (context) => {
        const { page } = await openGame(context, run.url, viewport);
        await larger(page, times);
        // The chest left on the way, then the door opened.
        let played = 0;
        for (const [screen, count, after] of [['chest', 19, 'b\n'],
          ['door', 37, 'o\n']]) {
          const at = await playLines(page, FREED.slice(played), count - played);
          played = count;
          assert.equal(at.state, 'key', screen);
          const seen = await whereNewText(page, after);
          assert.ok(seen.found, screen);
          assert.ok(seen.top >= -1 && seen.top < seen.foot,
            `${screen}: ${JSON.stringify(seen)}`);
          assert.ok(seen.end <= seen.foot + 1, `${screen}: ${JSON.stringify(seen)}`);
        }
      });
  }

  for (const key of ['tap', 'Space']) {
    run.test(`text after an answer taller than the window starts at its top; ${key === 'tap' ? 'a tap' : 'Space'} reads on before it goes on`,
      async (context) => {
        const { page } = await openGame(context, run.url,
          { width: 360, height: 740, isMobile: true, hasTouch: true });
        await larger(page, 10);
        let at = await playLines(page, FREED, 37);
        const seen = await whereNewText(page, 'o\n');
        assert.ok(seen.end > seen.foot, JSON.stringify(seen));
        assert.ok(Math.abs(seen.top) < seen.line, JSON.stringify(seen));
        let reads = 0;
        while (true) {
          const shown = await whereNewText(page, 'o\n');
          if (key === 'tap') {
            // In the middle of the window, where text of the screen stands.
            await page.touchscreen.tap(180, 370);
          } else {
            await page.keyboard.press(' ');
          }
          if (shown.end <= shown.foot + 1) {
            break;
          }
          assert.ok(await stillWaiting(page, at, 100), `${key} went on unread`);
          reads += 1;
          assert.ok(reads < 20, 'the end never came into view');
        }
        assert.ok(reads > 0);
        at = await nextWait(page, at.waits);
        assert.match(await screenText(page), /^Your current position: {2}\(2, 4\)/);
      }, { engines: key === 'tap' ? ['chromium'] : null });
  }

  run.test('a screen taller than the window scrolls with the keys at a pause',
    async (context) => {
      const { page } = await openGame(context, run.url,
        { width: 800, height: 300 });
      const at = await state(page);
      const before = await page.evaluate(() => window.scrollY);
      await page.keyboard.press('PageDown');
      assert.ok(await stillWaiting(page, at), 'PageDown ended the pause');
      assert.ok(await page.evaluate(() => window.scrollY) > before);
      await page.keyboard.press('Home');
      await page.keyboard.press('KeyK');
      const next = await nextWait(page, at.waits);
      assert.equal(next.waits, at.waits + 1);
      // The new screen's first line is at the top of the window.
      const top = await page.$eval('#screen', (s) => s.getBoundingClientRect().top);
      assert.ok(Math.abs(top) < 2, `${top}`);
    });

  run.test('Space reads a tall screen to its end before it ends the pause',
    async (context) => {
      const { page } = await openGame(context, run.url,
        { width: 800, height: 300 });
      const at = await state(page);
      const scrolled = () => page.evaluate(() => window.scrollY);
      await page.keyboard.press(' ');
      assert.ok(await stillWaiting(page, at), 'Space skipped the screen');
      const down = await scrolled();
      assert.ok(down > 0);
      await page.keyboard.down('Shift');
      await page.keyboard.press(' ');
      await page.keyboard.up('Shift');
      assert.ok(await stillWaiting(page, at), 'Shift and Space went on');
      assert.ok(await scrolled() < down);
      // Each Space with text still below the window reads on; the one
      // with the end in view goes on.  The loop stops at that one, not at
      // the state it brings, which a driver may report a moment later.
      let presses = 0;
      while (presses < 30) {
        const end = await page.evaluate(() => {
          // Above the controls, where they stay at the window's foot.
          const controls = document.getElementById('controls');
          const foot = getComputedStyle(controls).position === 'sticky'
            ? Math.min(controls.getBoundingClientRect().top, innerHeight)
            : innerHeight;
          return document.getElementById('answer').getBoundingClientRect()
            .bottom <= foot + 1;
        });
        await page.keyboard.press(' ');
        presses += 1;
        if (end) {
          break;
        }
        assert.ok(await stillWaiting(page, at, 100),
          'Space went on with text still below the window');
      }
      const next = await nextWait(page, at.waits);
      assert.equal(next.waits, at.waits + 1);
      assert.ok(presses > 1 && presses < 30, `${presses} presses`);
    });

  for (const [width, height] of [[1280, 720], [360, 640], [320, 568]]) {
    run.test(`at ${width} x ${height} the end is in view at once, its last lines above it`,
      async (context) => {
        const { page } = await openGame(context, run.url, { width, height });
        let at = await toFirstMenu(page);
        await ctrlD(page);
        at = await nextWait(page, at.waits);
        assert.equal(at.state, 'ended');
        await sleep(100);
        const seen = await page.evaluate(() => {
          const box = (element) => {
            const r = element.getBoundingClientRect();
            return { top: r.top, bottom: r.bottom };
          };
          const status = document.getElementById('ended');
          const answered = document.querySelector('#screen .answered');
          return {
            height: window.innerHeight,
            status: box(status),
            statusText: status.textContent,
            newGame: box(document.getElementById('new-game')),
            focus: document.activeElement.id,
            answered: answered && box(answered),
            answeredText: answered?.textContent,
          };
        });
        const inView = (r) => r.top >= 0 && r.bottom <= seen.height + 1;
        assert.equal(seen.statusText, 'The game has ended.');
        assert.ok(inView(seen.status), JSON.stringify(seen));
        assert.ok(inView(seen.newGame), JSON.stringify(seen));
        assert.equal(seen.focus, 'new-game');
        // The answered pause prompt, the last line, stands above the end.
        assert.equal(seen.answeredText, PAUSE);
        assert.ok(inView(seen.answered) &&
          seen.answered.bottom <= seen.status.top + 1, JSON.stringify(seen));
        await page.keyboard.press('Enter');
        await nextWait(page, at.waits);
        const top = await page.evaluate(() => ({ y: window.scrollY,
          screen: document.getElementById('screen').getBoundingClientRect().top }));
        assert.ok(top.y === 0 && top.screen >= 0, JSON.stringify(top));
        assert.match(await screenText(page), /^=+\nVANTORELL/);
      });
  }

  run.test('Save transcript downloads eskerwyn-transcript.txt as UTF-8 text',
    async (context) => {
      const { page } = await openGame(context, run.url);
      const saved = await page.evaluate(() => new Promise((resolve) => {
        const click = HTMLAnchorElement.prototype.click;
        HTMLAnchorElement.prototype.click = function () {
          HTMLAnchorElement.prototype.click = click;
          resolve({ name: this.download, href: this.href });
        };
        document.getElementById('save').click();
      }));
      assert.equal(saved.name, 'eskerwyn-transcript.txt');
      assert.match(saved.href, /^blob:/);
    });

  run.test('bad pastes and a held Backspace keep the page responsive',
    async (context) => {
      const { page, errors } = await openGame(context, run.url);
      // The handler's own time, bounded only against a page that takes
      // time growing with the paste: a loaded machine is never near it.
      const bound = 2000;
      let at = await state(page);
      assert.ok(await paste(page, '') < bound);
      assert.ok(await stillWaiting(page, at), 'an empty paste ended the pause');
      at = await toFirstMenu(page);
      for (const data of ['x'.repeat(100000), '\u{1F600}\u{1F47E}',
        '\x01\x02\x1b[A\x7f']) {
        assert.ok(await paste(page, data) < bound);
        await page.$eval('#answer', (a) => { a.value = ''; });
      }
      await page.$eval('#answer', (a) => { a.value = 'y'.repeat(5000); });
      // Held down: each press takes effect, in order.
      for (let i = 1; i <= 50; i += 1) {
        await page.keyboard.press('Backspace');
        assert.equal(await page.$eval('#answer', (a) => a.value.length),
          5000 - i, 'a Backspace was lost');
      }
      assert.equal(await page.$eval('#answer', (a) => a.value.length), 4950);
      assert.ok(await stillWaiting(page, at));
      // An emoji answers as any other letter does: with the complaint.
      await page.$eval('#answer', (a) => { a.value = ''; });
      await answer(page, '\u{1F600}');
      await nextWait(page, at.waits);
      assert.match(await screenText(page), /Please select an appropriate letter/);
      assert.deepEqual(errors, []);
    });

  run.test('a pasted script plays line by line, its first letter ending a pause',
    async (context) => {
      const { page } = await openGame(context, run.url);
      const at = await state(page);
      // An empty line for each pause, as a script piped in has.
      await paste(page, '\n\ns\n');
      const next = await nextWait(page, at.waits);
      assert.equal(next.state, 'key');
      assert.match(await screenText(page), /Sneaking\.\.\./);
    });

  run.test('a letter of two bytes typed ahead ends a pause whole, as at a terminal',
    async (context) => {
      const { page } = await openGame(context, run.url);
      let at = await toFirstMenu(page);
      // The s answers the menu; the é, typed ahead, is the next pause's key.
      await paste(page, 's\n\u00e9\n');
      at = await nextWait(page, at.waits);
      assert.equal(at.state, 'line', 'the pause waited after all');
      const text = await screenText(page);
      assert.ok(text.endsWith(MENU), text);
      assert.doesNotMatch(text, /Please select an appropriate letter/);
    });

  run.test('an error in the page\'s own code is shown in the page',
    async (context) => {
      const { page } = await openGame(context, run.url);
      // A screen that takes no text: the page's next write fails.
      await page.evaluate(() => {
        document.getElementById('screen-text').append = () => {
          throw new Error('no text here');
        };
      });
      await page.keyboard.press('KeyK');
      await page.waitForFunction(() => document.getElementById('status')
        .textContent.startsWith('Something went wrong: '));
    });

  run.test('opened from disk, the page plays and asks for nothing it cannot have',
    async (context) => {
      const file = pathToFileURL(path.join(SITE, 'index.html')).href;
      const page = await context.newPage();
      const failed = [];
      page.on('requestfailed', (request) => failed.push(request.url()));
      const { errors } = await openGame(context, file, undefined, page);
      assert.equal((await state(page)).state, 'key');
      assert.match(await screenText(page), /VANTORELL/);
      assert.deepEqual(errors, []);
      // WebKit's WebDriver tells of no request, failed or not.
      if (run.name !== 'webkit') {
        assert.deepEqual(failed, []);
      }
      assert.equal(await page.evaluate(() =>
        document.querySelectorAll('link[rel="manifest"]').length), 0);
    });

  run.test('after one visit the page plays with its server gone',
    async (context) => {
      const { server, url } = await startServer();
      let closed = false;
      try {
        const { page, errors } = await openGame(context, url);
        await page.waitForFunction(async () =>
          (await navigator.serviceWorker.getRegistration())?.active?.state ===
            'activated', { polling: 100, timeout: 20000 });
        await new Promise((resolve) => {
          server.close(resolve);
          server.closeAllConnections();
        });
        closed = true;
        await reloadAndPlay(page);
        assert.deepEqual(errors, []);
      } finally {
        if (!closed) {
          server.close();
        }
      }
    }, { ownBrowser: true });
});
