// The page's budgets, measured in one run: the gzip size of everything a
// first visit downloads, and of the game (its script and its wasm); the
// time from navigation to the title screen (its first contentful paint)
// against the same page static, with no script (medians, the two taking
// turns), also with the CPU slowed 4 times; and from Enter to the next
// screen drawn, in frames.  Fails when a budget is missed.
// Usage: node web/bench.mjs [SITE_DIR] [RUNS]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { launch, siteFile, nextWait } from './test/harness.mjs';
import { serve } from './serve.mjs';

const site = path.resolve(process.argv[2] || 'build-web/site');
const runs = Number(process.argv[3] || 15);
let missed = 0;
function budget(what, value, limit, unit) {
  const ok = value <= limit;
  missed += ok ? 0 : 1;
  console.log(`${what}: ${value}${unit} (budget ${limit}${unit}: ` +
    `${ok ? 'met' : 'MISSED'})`);
}

const gzip = (file) => zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
const gameServer = await serve(site, 0);
const gameUrl = `http://127.0.0.1:${gameServer.address().port}/`;
const { browser, close } = await launch('chromium');

// What a first visit fetches, as the server saw it: the page, what it
// asks for, and what its worker keeps (the icons too), until the worker
// is active and the title waits.
async function firstVisit() {
  const asked = new Set();
  const note = (request) => asked.add(new URL(request.url, gameUrl).pathname);
  gameServer.on('request', note);
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.goto(gameUrl);
    await nextWait(page, 0, 20000);
    await page.waitForFunction(async () =>
      (await navigator.serviceWorker.getRegistration())?.active?.state ===
        'activated', { polling: 100, timeout: 20000 });
  } finally {
    await context.close();
    gameServer.off('request', note);
  }
  return [...asked].map((name) => (name === '/' ? 'index.html' : name.slice(1)))
    .sort();
}

// The same page with the same title screen, static: every file but the
// scripts, and no script tag.  What the game costs to load is the
// difference.
const bare = fs.mkdtempSync(path.join(os.tmpdir(), 'eskerwyn-bench-'));
for (const file of fs.readdirSync(site)) {
  if (!file.endsWith('.js')) {
    fs.copyFileSync(path.join(site, file), path.join(bare, file));
  }
}
const index = path.join(bare, 'index.html');
const page = fs.readFileSync(index, 'utf8').replace(/<script [^>]*><\/script>\n/g, '');
if (page.includes('<script') || !page.includes('VANTORELL:  ESKERWYN')) {
  throw new Error('the static page has a script or lacks the title');
}
fs.writeFileSync(index, page);
// And, for the record, the title alone: no style, no icon, no script.
const alone = fs.mkdtempSync(path.join(os.tmpdir(), 'eskerwyn-bench-'));
fs.writeFileSync(path.join(alone, 'index.html'), `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Vantorell: Eskerwyn</title>
</head><body><pre>====================
VANTORELL:  ESKERWYN
====================</pre></body></html>
`);

// The first contentful paint: the title, on both pages, from the start of
// the navigation.
async function timeToTitle(context, url, throttle) {
  const page = await context.newPage();
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
  await page.goto(url);
  const paint = await page.evaluate(() => new Promise((resolve) => {
    new PerformanceObserver((list) => {
      const entry = list.getEntriesByName('first-contentful-paint')[0];
      if (entry) {
        resolve(entry.startTime);
      }
    }).observe({ type: 'paint', buffered: true });
  }));
  const title = await page.evaluate(() =>
    document.body.textContent.includes('VANTORELL:  ESKERWYN'));
  await page.close();
  if (!title) {
    throw new Error(`no title at ${url}`);
  }
  return paint;
}

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const bareServer = await serve(bare, 0);
const aloneServer = await serve(alone, 0);
const bareUrl = `http://127.0.0.1:${bareServer.address().port}/`;
const aloneUrl = `http://127.0.0.1:${aloneServer.address().port}/`;
try {
  let total = 0;
  const fetched = await firstVisit();
  for (const file of fetched) {
    const size = gzip(path.join(site, file));
    total += size;
    console.log(`  ${file}: ${size} bytes gzip`);
  }
  const unfetched = fs.readdirSync(site).filter((file) => !fetched.includes(file));
  console.log(`  not fetched: ${unfetched.join(', ') || 'none'}`);
  budget('a first visit, every file it fetches', total, 28000, ' bytes gzip');
  budget('the game, its script and its wasm',
    gzip(siteFile('eskerwyn.js', site)) + gzip(siteFile('eskerwyn.wasm', site)),
    18000, ' bytes gzip');

  for (const [throttle, limit] of [[1, 1.5], [4, 2]]) {
    const game = [];
    const still = [];
    const title = [];
    for (let i = 0; i < runs; i += 1) {
      // A fresh context each time: a first visit, no cache, no worker.
      const context = await browser.createBrowserContext();
      game.push(await timeToTitle(context, gameUrl, throttle));
      still.push(await timeToTitle(context, bareUrl, throttle));
      title.push(await timeToTitle(context, aloneUrl, throttle));
      await context.close();
    }
    const ratio = median(game) / median(still);
    console.log(`navigation to the title, CPU x${throttle}: ` +
      `game ${median(game).toFixed(1)} ms, the page static ` +
      `${median(still).toFixed(1)} ms, the title alone ` +
      `${median(title).toFixed(1)} ms`);
    budget(`  game / static page, CPU x${throttle} (median of ${runs})`,
      Number(ratio.toFixed(2)), limit, 'x');
  }

  // Enter to the next screen drawn: from the key to the first frame after
  // the game's text has come, at one action menu after another.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(gameUrl);
  let at = await nextWait(page, 0, 20000);
  const draws = [];
  const counts = [];
  for (let turn = 0; turn < 12; turn += 1) {
    if (at.state === 'key') {
      await page.keyboard.press('KeyK');
      at = await nextWait(page, at.waits);
      continue;
    }
    await page.keyboard.type('s');
    // Watching before the Enter goes, and read once it has: the time
    // from the key to the frame that draws the game's answer, and how
    // many frames began in between, which a loaded machine changes
    // little.
    await page.evaluate(() => {
      const screen = document.getElementById('screen');
      window.__timing = new Promise((resolve) => {
        let enter;
        let frames = 0;
        let written = false;
        const frame = () => {
          frames += 1;
          if (written) {
            resolve({ enterToDraw: performance.now() - enter, frames });
          } else {
            requestAnimationFrame(frame);
          }
        };
        document.addEventListener('keydown', () => {
          enter = performance.now();
          requestAnimationFrame(frame);
        }, { once: true, capture: true });
        const observer = new MutationObserver(() => {
          observer.disconnect();
          written = true;
        });
        observer.observe(screen, { childList: true, characterData: true,
          subtree: true });
      });
    });
    await page.keyboard.press('Enter');
    const { enterToDraw, frames } = await page.evaluate(() => window.__timing);
    draws.push(enterToDraw);
    counts.push(frames);
    at = await nextWait(page, at.waits);
  }
  await context.close();
  console.log(`Enter to the next screen drawn: ${median(draws).toFixed(1)} ms` +
    ` median of ${draws.length}`);
  // The first frame after the key draws the answer: the game answers
  // within the task that took the key.
  budget('  frames from Enter to the one that draws the answer (median)',
    median(counts), 1, '');
} finally {
  await close();
  gameServer.close();
  bareServer.close();
  aloneServer.close();
  fs.rmSync(bare, { recursive: true, force: true });
  fs.rmSync(alone, { recursive: true, force: true });
}
process.exit(missed === 0 ? 0 : 1);
