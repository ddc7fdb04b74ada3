// The page held to tools nobody here wrote: axe-core at the title, a
// menu, a pause and the end, with the 7:1 contrast rule on; and, in
// Chromium, the accessibility tree, installability, offline play and
// the page's own basics (CSP, description, no failed request).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import {
  inEachBrowser, openGame, nextWait, state, screenText, ctrlD, MENU, larger,
  startServer, reloadAndPlay, newestSaid,
} from './harness.mjs';

const require = createRequire(import.meta.url);
const AXE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// Runs in the page's world, where its CSP does not reach an evaluate.
// Over WebDriver an eval inside the script is the page's, and the CSP
// refuses it: there axe-core comes as part of the script itself.
async function axeViolations(page) {
  const check = async () => {
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag2aaa',
        'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'] },
    });
    return result.violations.map((v) => `${v.id}: ${v.nodes.length} node(s)` +
      ` ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  };
  if (page.overWebDriver) {
    return page.evaluate(`async () => {
      if (!window.axe) {
        ${AXE}
      }
      return (${String(check)})();
    }`);
  }
  return page.evaluate(async (source, run) => {
    if (!window.axe) {
      (0, eval)(source);
    }
    return (0, eval)(`(${run})`)();
  }, AXE, String(check));
}

inEachBrowser('audits', (run) => {
  run.test('axe-core finds nothing at the title, a menu, a pause and the end',
    async (context) => {
      const { page } = await openGame(context, run.url);
      assert.deepEqual(await axeViolations(page), [], 'at the title');
      let at = await state(page);
      while (at.state === 'key') {
        await page.keyboard.press('KeyK');
        at = await nextWait(page, at.waits);
      }
      assert.ok((await screenText(page)).endsWith(MENU));
      assert.deepEqual(await axeViolations(page), [], 'at a menu');
      await page.keyboard.type('s');
      await page.keyboard.press('Enter');
      at = await nextWait(page, at.waits);
      assert.equal(at.state, 'key');
      assert.deepEqual(await axeViolations(page), [], 'at a pause');
      await ctrlD(page);
      at = await nextWait(page, at.waits);
      assert.equal(at.state, 'ended');
      assert.deepEqual(await axeViolations(page), [], 'at the end');
    });

  // Chromium is asked through its protocol, Firefox by a preference of
  // its own browser; WebKitGTK's driver has no way to ask.
  run.test('a light theme where the system asks for one, axe-core clean',
    async (context) => {
      const page = await context.newPage();
      await page.setViewport({ width: 1000, height: 1100 });
      if (run.name === 'chromium') {
        await page.emulateMediaFeatures(
          [{ name: 'prefers-color-scheme', value: 'light' }]);
      }
      await page.goto(run.url);
      await nextWait(page, 0, 20000);
      const colours = await page.evaluate(() => ({
        background: getComputedStyle(document.documentElement).backgroundColor,
        text: getComputedStyle(document.getElementById('screen')).color,
      }));
      assert.deepEqual(colours,
        { background: 'rgb(255, 255, 255)', text: 'rgb(26, 26, 26)' });
      assert.deepEqual(await axeViolations(page), [], 'at the title');
      let at = await state(page);
      while (at.state === 'key') {
        await page.keyboard.press('KeyK');
        at = await nextWait(page, at.waits);
      }
      assert.deepEqual(await axeViolations(page), [], 'at a menu');
      await ctrlD(page);
      at = await nextWait(page, at.waits);
      assert.deepEqual(await axeViolations(page), [], 'at the end');
    }, {
      engines: ['chromium', 'firefox'],
      ownBrowser: {
        firefoxPrefs: { 'layout.css.prefers-color-scheme.content-override': 1 },
      },
    });

  run.test('the page keeps to its basics: CSP, description, no inline code',
    async (context) => {
      const page = await context.newPage();
      const failed = [];
      page.on('response', (response) => {
        if (response.status() >= 400) {
          failed.push(`${response.status()} ${response.url()}`);
        }
      });
      await page.goto(run.url);
      await nextWait(page, 0, 20000);
      const basics = await page.evaluate(() => {
        const meta = (selector) =>
          document.querySelector(selector)?.getAttribute('content') || '';
        return {
          csp: meta('meta[http-equiv="Content-Security-Policy"]'),
          description: meta('meta[name="description"]'),
          themeColor: meta('meta[name="theme-color"]'),
          inlineScripts: [...document.scripts].filter((s) => !s.src).length,
          styles: document.querySelectorAll('style, [style]').length,
          noscript: document.querySelector('noscript')?.textContent || '',
          icon: document.querySelector('link[rel="icon"]')?.href || '',
          manifest: document.querySelector('link[rel="manifest"]')?.href || '',
        };
      });
      assert.match(basics.csp, /default-src 'self'/);
      assert.doesNotMatch(basics.csp, /'unsafe-inline'|'unsafe-eval'/);
      assert.ok(basics.description.length > 50);
      assert.ok(basics.themeColor);
      assert.equal(basics.inlineScripts, 0);
      assert.match(basics.noscript, /needs JavaScript/);
      assert.match(basics.icon, /icon\.[0-9a-f]{8}\.svg$/);
      assert.match(basics.manifest, /manifest\.[0-9a-f]{8}\.webmanifest$/);
      // The screen is the only element styled from the page's script,
      // through a custom property on the root.
      assert.ok(basics.styles <= 1);
      const manifest = await (await fetch(basics.manifest)).json();
      assert.equal(manifest.display, 'standalone');
      for (const size of ['192x192', '512x512']) {
        for (const purpose of ['any', 'maskable']) {
          assert.ok(manifest.icons.some((icon) => icon.sizes === size &&
            icon.purpose === purpose), `${size} ${purpose}`);
        }
      }
      for (const icon of manifest.icons) {
        const response = await fetch(new URL(icon.src, run.url));
        assert.equal(response.status, 200, icon.src);
      }
      assert.deepEqual(failed, []);
    });

  if (run.name !== 'chromium') {
    return;
  }

  run.test('the accessibility tree: each new text once in the log, the screen, the answer and its question, the controls',
    async (context) => {
      const { page } = await openGame(context, run.url);
      const cdp = await page.createCDPSession();
      const tree = async () => (await cdp.send('Accessibility.getFullAXTree')).nodes;
      const text = (nodes, id) => {
        const node = nodes.find((n) => n.nodeId === id);
        const own = node?.role?.value === 'StaticText' ? node.name.value : '';
        return own + (node?.childIds || []).map((c) => text(nodes, c)).join('');
      };
      const find = (nodes, role, name) => nodes.find((n) =>
        n.role?.value === role && (name === undefined || n.name?.value === name));
      // What the live region has newest, as the tree gives it: blanks as
      // one.
      const liveRegion = (nodes) => nodes.find((n) => n.properties?.some((p) =>
        p.name === 'live' && p.value.value === 'polite') &&
        !nodes.some((m) => m.childIds?.includes(n.nodeId) && m.properties?.some(
          (p) => p.name === 'live' && p.value.value === 'polite')));
      const heard = async () => {
        await newestSaid(page);
        const nodes = await tree();
        const log = liveRegion(nodes);
        return text(nodes, log.childIds[log.childIds.length - 1]);
      };
      const oneBlank = (t) => t.replace(/\s+/g, ' ').trim();
      // A key pressed as a text comes in cuts it short, and the page says
      // it again before the next (announce.js): here each has its time.
      const heardOut = async () => {
        await newestSaid(page);
        await new Promise((resolve) => setTimeout(resolve, 300));
      };
      let nodes = await tree();
      // The live region has no role of its own to be read out by, empty
      // or not, as a "log" was.
      assert.match(liveRegion(nodes)?.role?.value ?? '', /^(generic|none)$/);
      const screen = find(nodes, 'region', 'Current screen');
      assert.ok(screen, 'no region for the current screen');
      assert.match(text(nodes, screen.nodeId), /VANTORELL: {2}ESKERWYN/);
      assert.match(await heard(), /^={20} VANTORELL: ESKERWYN/);
      assert.ok(find(nodes, 'textbox', 'Your answer'), 'no answer field');
      for (const name of ['Smaller text', 'Larger text', 'Save transcript',
        'New game']) {
        assert.ok(find(nodes, 'button', name), name);
      }
      // The earlier screens are one region, after a way past them.
      const skip = nodes.findIndex((n) => n.role?.value === 'link' &&
        n.name?.value === 'Skip to the current screen');
      const earlier = nodes.findIndex((n) => n.role?.value === 'region' &&
        n.name?.value === 'Earlier screens');
      assert.ok(skip >= 0 && earlier > skip, `skip ${skip}, earlier ${earlier}`);
      // A key: the next screen alone is new.
      let at = await state(page);
      await heardOut();
      await page.keyboard.press('KeyK');
      at = await nextWait(page, at.waits);
      const second = await heard();
      assert.match(second, /^Tracking the King/);
      assert.doesNotMatch(second, /VANTORELL/);
      await heardOut();
      await page.keyboard.press('KeyK');
      at = await nextWait(page, at.waits);
      assert.equal(at.state, 'line');
      // The answer is described by the question it answers, as the
      // focus comes back to it.
      await heardOut();
      await page.keyboard.press('Tab');
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      assert.equal(await page.evaluate(() => document.activeElement.id),
        'answer');
      nodes = await tree();
      assert.equal(find(nodes, 'textbox', 'Your answer').description?.value,
        oneBlank(MENU));
      // An answer: what the game said to it, and not the answer again.
      await heardOut();
      await page.keyboard.type('l');
      await page.keyboard.press('Enter');
      at = await nextWait(page, at.waits);
      assert.equal(await heard(), 'You find nothing. Press any key to continue . . .');
      await heardOut();
      await page.keyboard.press('KeyK');
      at = await nextWait(page, at.waits);
      await heardOut();
      await page.keyboard.type('x');
      await page.keyboard.press('Enter');
      at = await nextWait(page, at.waits);
      assert.match(await heard(), /^Please select an appropriate letter\./);
      // The end: said by New game, which has the focus, and by no region.
      await heardOut();
      await ctrlD(page);
      at = await nextWait(page, at.waits);
      assert.equal(at.state, 'ended');
      nodes = await tree();
      const focused = nodes.find((n) => n.role?.value === 'button' &&
        n.properties?.some((p) => p.name === 'focused' && p.value.value));
      assert.equal(focused?.name?.value, 'New game');
      assert.equal(focused?.description?.value, 'The game has ended.');
      assert.doesNotMatch(await heard(), /The game has ended/);
      const live = nodes.filter((n) => n.properties?.some((p) =>
        p.name === 'live' && p.value.value !== 'off'));
      for (const node of live) {
        assert.doesNotMatch(text(nodes, node.nodeId), /The game has ended/);
      }
    });

  run.test('it can be installed, and plays offline after one visit, each file fetched once',
    async (context) => {
      const asked = new Map();
      const { server, url } = await startServer(undefined, {
        onRequest: (method, at) => asked.set(at, (asked.get(at) || 0) + 1),
      });
      try {
        const { page } = await openGame(context, url);
        const cdp = await page.createCDPSession();
        await page.waitForFunction(async () =>
          (await navigator.serviceWorker.getRegistration())?.active?.state ===
            'activated', { polling: 100, timeout: 20000 });
        // Every file once, the page too: the worker takes what the visit
        // fetched from the browser's HTTP cache.
        const pages = (asked.get('/') || 0) + (asked.get('/index.html') || 0);
        assert.equal(pages, 1, JSON.stringify([...asked]));
        for (const [at, count] of asked) {
          assert.equal(count, 1, JSON.stringify([...asked]));
        }
        const { installabilityErrors } =
          await cdp.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors, []);
        await page.setOfflineMode(true);
        await reloadAndPlay(page);
      } finally {
        server.close();
      }
    }, { ownBrowser: true });

  run.test('in forced colours (Windows high contrast) the text, the field and the focus stay visible',
    async (context) => {
      const { page } = await openGame(context, run.url);
      const cdp = await page.createCDPSession();
      await cdp.send('Emulation.setEmulatedMedia',
        { features: [{ name: 'forced-colors', value: 'active' }] });
      const seen = await page.evaluate(() => {
        const style = (id) => getComputedStyle(document.getElementById(id));
        const answer = document.getElementById('answer');
        answer.blur();
        const unfocused = style('answer').borderBottomColor;
        answer.focus();
        return {
          text: style('screen').color,
          background: getComputedStyle(document.documentElement).backgroundColor,
          field: style('answer').borderBottomStyle,
          // The field's focus: an outline, or its underline in another
          // colour.
          focus: style('answer').outlineStyle !== 'none' ||
            style('answer').borderBottomColor !== unfocused,
          forced: matchMedia('(forced-colors: active)').matches,
        };
      });
      assert.ok(seen.forced);
      assert.notEqual(seen.text, seen.background);
      assert.equal(seen.field, 'solid');
      assert.ok(seen.focus, 'the focus does not show');
    });

  run.test('a tap continues, and a touch screen shows the hint to tap',
    async (context) => {
      const { page } = await openGame(context, run.url,
        { width: 390, height: 844, isMobile: true, hasTouch: true });
      const hint = () => page.$eval('#hint', (h) =>
        getComputedStyle(h).display !== 'none' && h.textContent);
      assert.equal(await hint(), 'Tap the screen to continue.');
      const at = await state(page);
      await page.tap('#screen');
      await nextWait(page, at.waits);
      assert.match(await screenText(page), /^Tracking the King/);
      // A tap selects nothing, flashes nothing over the screen and does
      // not zoom.
      assert.equal(await page.evaluate(() => String(getSelection())), '');
      assert.equal(await page.$eval('#screen',
        (s) => getComputedStyle(s).webkitTapHighlightColor), 'rgba(0, 0, 0, 0)');
      assert.equal(await page.evaluate(() =>
        getComputedStyle(document.documentElement).touchAction), 'manipulation');
    });

  run.test('at the largest text size the hint to tap covers no text, wherever the screen is scrolled',
    async (context) => {
      const { page } = await openGame(context, run.url,
        { width: 360, height: 740, isMobile: true, hasTouch: true });
      await larger(page, 10);
      // At the top, in the middle and at the end of the title screen, no
      // line of the game's text in the window is under the hint, and the
      // hint follows the prompt.
      const seen = await page.evaluate(() => new Promise((resolve) => {
        requestAnimationFrame(() => requestAnimationFrame(() => {
          const height = document.documentElement.scrollHeight;
          const found = [];
          for (const y of [0, height / 2, height]) {
            window.scrollTo(0, y);
            const hint = document.getElementById('hint').getBoundingClientRect();
            const range = document.createRange();
            range.selectNodeContents(document.getElementById('screen-text'));
            const rects = [...range.getClientRects()].filter((r) => r.height > 0);
            const under = rects.filter((r) => r.bottom > 0 && r.top < innerHeight &&
              r.bottom > hint.top + 0.5 && r.top < hint.bottom - 0.5);
            found.push({ y: Math.round(window.scrollY), under: under.length,
              afterPrompt: hint.top >= rects[rects.length - 1].bottom - 0.5,
              hintHeight: hint.height });
          }
          resolve({ found, scale: getComputedStyle(document.documentElement)
            .getPropertyValue('--scale') });
        }));
      }));
      assert.equal(seen.scale.trim(), '3');
      for (const at of seen.found) {
        assert.ok(at.hintHeight > 60, JSON.stringify(seen));
        assert.equal(at.under, 0, JSON.stringify(seen));
        assert.ok(at.afterPrompt, JSON.stringify(seen));
      }
    });
});
