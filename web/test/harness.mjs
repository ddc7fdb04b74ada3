// Shared by the page's tests: a local server for the site, the browsers
// (Debian's Chromium, Firefox ESR over WebDriver BiDi, and WebKit over
// WebKitGTK's WebDriver: webdriver.mjs), one browser
// per suite and a context of its own for every test, and the page's state.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, before, after, it } from 'node:test';
import puppeteer from 'puppeteer-core';
import { serve } from '../serve.mjs';
import { launchWebKit } from './webdriver.mjs';
import { onPath } from './desktop.mjs';

// The folder of this file (import.meta.dirname needs Node 20.11).
const here = path.dirname(fileURLToPath(import.meta.url));

export const SITE = process.env.ESKERWYN_SITE ||
  path.resolve(here, '../../build-web/site');
export const TRANSCRIPTS = process.env.ESKERWYN_TRANSCRIPTS ||
  path.resolve(here, '../../tests/transcripts');
export const PAUSE = 'Press any key to continue . . .';

// A site file by its name before the build put its hash in it.
export function siteFile(name, site = SITE) {
  const ext = path.extname(name);
  const pattern = new RegExp(`^${name.slice(0, -ext.length)}\\.[0-9a-f]{8}\\${ext}$`);
  const found = fs.readdirSync(site).find((file) => pattern.test(file));
  if (!found) {
    throw new Error(`no ${name} in ${site}`);
  }
  return path.join(site, found);
}
export const MENU = 'Actions:  (M)ove  (L)ook  (S)neak  (Q)uit  :  ';

// Which browsers to drive: ESKERWYN_BROWSERS, else all three.
export const BROWSERS =
  (process.env.ESKERWYN_BROWSERS || 'chromium,firefox,webkit')
    .split(',').filter(Boolean);

// A folder of the test's own in the temporary folder, removed when the
// test's process ends, however it ends: normally, or by Ctrl-C or kill.
const scratch = new Set();
let removing = false;
function removeScratch() {
  for (const folder of scratch) {
    fs.rmSync(folder, { recursive: true, force: true, maxRetries: 3 });
  }
  scratch.clear();
}
export function scratchFolder(prefix) {
  if (!removing) {
    removing = true;
    process.on('exit', removeScratch);
    for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
      process.once(signal, () => {
        removeScratch();
        process.kill(process.pid, signal);
      });
    }
  }
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  scratch.add(folder);
  return folder;
}

// `firefoxPrefs`: more of Firefox's preferences, for a test that needs
// what its driver cannot ask for.
export async function launch(name, { firefoxPrefs = {} } = {}) {
  const userDataDir = scratchFolder('eskerwyn-');
  const asRoot = process.getuid?.() === 0;
  // The browsers' caches, downloads and temporary files go in the
  // profile, which goes with the test however it ends.
  const env = { ...process.env, HOME: userDataDir, TMPDIR: userDataDir };
  let browser;
  if (name === 'webkit') {
    const webkit = await launchWebKit(env);
    return { browser: webkit.browser, close: async () => {
      await webkit.close();
      fs.rmSync(userDataDir, { recursive: true, force: true });
    } };
  }
  if (name === 'chromium') {
    browser = await puppeteer.launch({
      executablePath: process.env.ESKERWYN_CHROMIUM ||
        onPath(['chromium', 'chromium-browser']),
      headless: true,
      userDataDir,
      env,
      args: ['--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update',
        '--disable-sync', ...(asRoot ? ['--no-sandbox'] : [])],
    });
  } else {
    browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.ESKERWYN_FIREFOX ||
        onPath(['firefox-esr', 'firefox']),
      headless: true,
      userDataDir,
      env,
      extraPrefsFirefox: {
        'network.captive-portal-service.enabled': false,
        'app.update.enabled': false,
        'browser.safebrowsing.malware.enabled': false,
        'browser.safebrowsing.phishing.enabled': false,
        'network.connectivity-service.enabled': false,
        ...firefoxPrefs,
      },
    });
  }
  const close = async () => {
    await browser.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  };
  return { browser, close };
}

export async function startServer(site = SITE, options = {}) {
  const server = await serve(site, 0, options);
  const { port } = server.address();
  return { server, url: `http://127.0.0.1:${port}/` };
}

// Firefox answers a plain evaluate in a few milliseconds but an element
// handle ($eval) or a waitForFunction in tens: the helpers below keep to
// one evaluate each, and wait on the page's own changes, not a clock.

// The page's state: 'line', 'key', 'running', 'ended', and how many
// times the game has waited so far.
export async function state(page) {
  return page.evaluate(() => ({
    state: document.body.dataset.state,
    waits: Number(document.body.dataset.waits),
  }));
}

// Waits until the game waits again (or has ended) after `waits` waits.
export async function nextWait(page, waits, timeout = 10000) {
  return page.evaluate((n, limit) => new Promise((resolve, reject) => {
    const body = document.body;
    let observer;
    const timer = setTimeout(() => {
      observer.disconnect();
      reject(new Error(`no wait after ${n} within ${limit} ms`));
    }, limit);
    const check = () => {
      if (Number(body.dataset.waits) > n || body.dataset.state === 'ended') {
        observer.disconnect();
        clearTimeout(timer);
        resolve({ state: body.dataset.state, waits: Number(body.dataset.waits) });
      }
    };
    observer = new MutationObserver(check);
    observer.observe(body, { attributes: true });
    check();
  }), waits, timeout);
}

// What the live region has newest, once the page has given it: a text
// waits a moment after the last key (announce.js).
export async function newestSaid(page) {
  await page.waitForFunction(() =>
    !('holding' in document.getElementById('spoken').dataset), { polling: 50 });
  return page.evaluate(() =>
    document.getElementById('spoken').lastElementChild?.textContent ?? '');
}

// The current screen's text, exactly.
export async function screenText(page) {
  // The game's text and the echoed answers: the hint to tap is none of it.
  return page.evaluate(() => document.getElementById('screen-text').textContent);
}

// The page (a new one, or the one given), with its errors collected,
// once the game first waits.
export async function openGame(context, url, viewport, given) {
  const page = given || await context.newPage();
  await page.setViewport(viewport || { width: 1000, height: 1100 });
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') {
      errors.push(message.text());
    }
  });
  await page.goto(url);
  await nextWait(page, 0, 20000);
  return { page, errors };
}

// Reloaded, the page comes back at the title's pause, and a key goes on
// to the next screen: what "plays offline" means to the tests.
export async function reloadAndPlay(page) {
  await page.reload();
  const at = await nextWait(page, 0, 20000);
  assert.equal(at.state, 'key');
  assert.match(await screenText(page), /VANTORELL/);
  await page.keyboard.press('KeyK');
  await nextWait(page, at.waits);
  assert.match(await screenText(page), /^Tracking the King/);
}

export async function ctrlD(page) {
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyD');
  await page.keyboard.up('Control');
}

// One suite per browser, with its browser and a local server for the
// site; `define(run)` adds the tests through run.test(title, body), whose
// body gets a browser context of its own, closed after it.  A test that
// needs a context with a profile (installing, say) asks for
// { ownBrowser: true }: a browser of its own, its default context.
export function inEachBrowser(title, define) {
  for (const name of BROWSERS) {
    describe(`${title} in ${name}`, () => {
      const run = { name };
      let close;
      let server;
      const stop = async () => {
        await close?.();
        close = null;
        server?.close();
        server = null;
      };
      // Node 18 runs no after hook once a before hook has failed.
      before(async () => {
        try {
          ({ browser: run.browser, close } = await launch(name));
          ({ server, url: run.url } = await startServer());
        } catch (error) {
          await stop();
          throw error;
        }
      });
      after(stop);
      // `engines`: the browsers a test can run in at all, where it needs
      // what only some drivers reach; elsewhere it is not defined, rather
      // than skipped.  `ownBrowser` may give the browser's options.
      run.test = (testTitle, body,
        { ownBrowser = false, engines = null } = {}) => {
        if (engines && !engines.includes(name)) {
          return;
        }
        it(testTitle, async (t) => {
          if (ownBrowser) {
            const own = await launch(name,
              ownBrowser === true ? {} : ownBrowser);
            try {
              await body(own.browser.defaultBrowserContext(), t);
            } finally {
              await own.close();
            }
            return;
          }
          const context = await run.browser.createBrowserContext();
          try {
            await body(context, t);
          } finally {
            await context.close();
          }
        });
      };
      define(run);
    });
  }
}

// The transcripts as the page shows them, and how a player gives them.
const PROMPTS = [
  'Actions:  (M)ove  (L)ook  (S)neak  (Q)uit  :  ',
  'Which way do you go?  ',
  'Are you sure you wish to quit?  ',
  '(E)xamine Chest  ',
  '(E)xamine Door  ',
];

// The typed lines of a transcript's input, without their line ends.
export function typedLines(input) {
  const typed = input.split('\n');
  if (typed[typed.length - 1] === '') {
    typed.pop();
  }
  return typed;
}

// The transcript as the page shows it: where a read waited for a typed
// line, each line typed is echoed after its prompt with the line end of
// its Enter.  Screens are what the form feeds separate.
export function pageScreens(input, output) {
  const typed = typedLines(input);
  let next = 0;
  let pending = '';
  let ended = false;
  const text = output.split('\n').map((line) => {
    if (ended || !PROMPTS.some((prompt) => line.startsWith(prompt))) {
      return line;
    }
    if (pending.trim() !== '') {
      pending = pending.replace(/^\s*\S/, '');
      return line;
    }
    // The read waits: lines are typed until one has a letter.
    let shown = line;
    while (true) {
      if (next >= typed.length) {
        ended = true;
        return shown;
      }
      const answer = typed[next++];
      shown += answer + '\n';
      if (answer.trim() !== '') {
        pending = answer.replace(/^\s*\S/, '');
        return shown;
      }
    }
  }).join('\n');
  return text.split('\f');
}

export async function typeLine(page, line) {
  for (const c of line) {
    if (c === '\t') {
      await page.keyboard.sendCharacter(c);
    } else {
      await page.keyboard.type(c);
    }
  }
  await page.keyboard.press('Enter');
}

// Plays the first `count` of `lines` as a player types them, a key at each
// pause between; the state at the wait after the last.
export async function playLines(page, lines, count) {
  let at = await state(page);
  for (let next = 0; next < count;) {
    if (at.state === 'key') {
      await page.keyboard.press('KeyK');
    } else {
      await typeLine(page, lines[next++]);
    }
    at = await nextWait(page, at.waits);
  }
  return at;
}

// Larger pressed `times` times (10: the largest text).
export async function larger(page, times) {
  await page.evaluate((times) => {
    for (let i = 0; i < times; i += 1) {
      document.getElementById('larger').click();
    }
  }, times);
}

// What "Save transcript" would download, caught before it leaves.
export async function savedTranscript(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const create = URL.createObjectURL;
    const click = HTMLAnchorElement.prototype.click;
    URL.createObjectURL = (blob) => {
      URL.createObjectURL = create;
      blob.text().then(resolve);
      return create.call(URL, blob);
    };
    HTMLAnchorElement.prototype.click = function () {
      HTMLAnchorElement.prototype.click = click;
    };
    document.getElementById('save').click();
  }));
}
