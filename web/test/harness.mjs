// Shared by the page's tests: a local server for the site, the browsers
// (Debian's Chromium, and Firefox ESR over WebDriver BiDi), and the
// terminal's text as the player sees it.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { describe, before, after } from 'node:test';
import puppeteer from 'puppeteer-core';
import { serve } from '../serve.mjs';

export const SITE = process.env.ESKERWYN_SITE ||
  path.resolve(import.meta.dirname, '../../build-web/site');
export const TRANSCRIPTS = process.env.ESKERWYN_TRANSCRIPTS ||
  path.resolve(import.meta.dirname, '../../tests/transcripts');
export const PAUSE = 'Press any key to continue . . .';

function onPath(names) {
  for (const name of names) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {
      // try the next name
    }
  }
  return null;
}

// Which browsers to drive: ESKERWYN_BROWSERS, else both.
export const BROWSERS = (process.env.ESKERWYN_BROWSERS || 'chromium,firefox')
  .split(',').filter(Boolean);

export async function launch(name) {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'eskerwyn-'));
  const asRoot = process.getuid?.() === 0;
  let browser;
  if (name === 'chromium') {
    const executablePath = process.env.ESKERWYN_CHROMIUM ||
      onPath(['chromium', 'chromium-browser']);
    browser = await puppeteer.launch({
      executablePath,
      headless: true,
      userDataDir,
      args: ['--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update',
        '--disable-sync', ...(asRoot ? ['--no-sandbox'] : [])],
    });
  } else {
    const executablePath = process.env.ESKERWYN_FIREFOX ||
      onPath(['firefox-esr', 'firefox']);
    browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath,
      headless: true,
      userDataDir,
      extraPrefsFirefox: {
        'network.captive-portal-service.enabled': false,
        'app.update.enabled': false,
        'browser.safebrowsing.malware.enabled': false,
        'browser.safebrowsing.phishing.enabled': false,
        'network.connectivity-service.enabled': false,
      },
    });
  }
  const close = async () => {
    await browser.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  };
  return { browser, close };
}

export async function startServer() {
  const server = await serve(SITE, 0);
  const { port } = server.address();
  return { server, url: `http://127.0.0.1:${port}/` };
}

// The terminal's rows as the player sees them, blanks at the end dropped.
export async function screen(page) {
  return page.$$eval('#terminal .xterm-rows > div', (rows) =>
    rows.map((row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd()));
}

// The rows down to the last one with text.
export function shown(rows) {
  const copy = rows.slice();
  while (copy.length > 0 && copy[copy.length - 1] === '') {
    copy.pop();
  }
  return copy;
}

export async function state(page) {
  return page.$eval('body', (body) => ({
    state: body.dataset.state,
    waits: Number(body.dataset.waits),
  }));
}

// Waits until the game waits again (or has ended) after `waits` waits.
export async function nextWait(page, waits, timeout = 10000) {
  await page.waitForFunction((n) => {
    const body = document.body;
    return Number(body.dataset.waits) > n || body.dataset.state === 'ended';
  }, { timeout, polling: 20 }, waits);
  return state(page);
}

export async function openGame(browser, url, rows = 48) {
  const page = await browser.newPage();
  // Tall enough that the longest screen fits without scrolling.
  await page.setViewport({ width: 1000, height: rows * 22 });
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(url);
  await page.waitForFunction(() => Number(document.body.dataset.waits) > 0,
    { timeout: 20000, polling: 20 });
  return { page, errors };
}

export async function ctrlD(page) {
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyD');
  await page.keyboard.up('Control');
}

// One suite per browser, each with its browser and a local server for the
// site: `define(run)` adds the tests, reading run.name, run.browser and
// run.url once they run.
export function inEachBrowser(title, define) {
  for (const name of BROWSERS) {
    describe(`${title} in ${name}`, () => {
      const run = { name };
      let close;
      let server;
      before(async () => {
        ({ browser: run.browser, close } = await launch(name));
        ({ server, url: run.url } = await startServer());
      });
      after(async () => {
        await close?.();
        server?.close();
      });
      define(run);
    });
  }
}
