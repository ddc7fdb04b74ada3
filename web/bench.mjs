// The page's budgets: the gzip size of the game's own files, and the time
// from navigation to the title screen against a page that loads xterm.js
// alone and writes one line, both measured here in the same run.
// Usage: node web/bench.mjs [SITE_DIR] [RUNS]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { launch } from './test/harness.mjs';
import { serve } from './serve.mjs';

const site = path.resolve(process.argv[2] || 'build-web/site');
const runs = Number(process.argv[3] || 15);

let total = 0;
for (const file of ['eskerwyn.js', 'page.js', 'page.css', 'index.html']) {
  const size = zlib.gzipSync(fs.readFileSync(path.join(site, file)),
    { level: 9 }).length;
  total += size;
  console.log(`${file}: ${size} bytes gzip`);
}
console.log(`the game's own files: ${total} bytes gzip (budget 120000)`);

// The baseline: xterm.js alone, one line written.
const baseline = fs.mkdtempSync(path.join(os.tmpdir(), 'eskerwyn-bench-'));
for (const file of ['xterm.js', 'xterm.css']) {
  fs.copyFileSync(path.join(site, file), path.join(baseline, file));
}
fs.writeFileSync(path.join(baseline, 'index.html'), `<!DOCTYPE html>
<html><head><meta charset="utf-8"><link rel="stylesheet" href="xterm.css">
</head><body data-state="loading"><div id="terminal"></div>
<script src="xterm.js"></script><script>
const term = new Terminal({ cols: 80, rows: 24 });
term.open(document.getElementById('terminal'));
term.write('One line.', () => requestAnimationFrame(() => {
  document.body.dataset.state = 'key';
}));
</script></body></html>
`);

async function timeToFirstScreen(browser, url) {
  const page = await browser.newPage();
  const start = performance.now();
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.state === 'key',
    { polling: 'raf' });
  const elapsed = performance.now() - start;
  await page.close();
  return elapsed;
}

const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
const game = await serve(site, 0);
const bare = await serve(baseline, 0);
const { browser, close } = await launch('chromium');
const gameTimes = [];
const bareTimes = [];
for (let i = 0; i < runs; i += 1) {
  gameTimes.push(await timeToFirstScreen(browser,
    `http://127.0.0.1:${game.address().port}/`));
  bareTimes.push(await timeToFirstScreen(browser,
    `http://127.0.0.1:${bare.address().port}/`));
}
await close();
game.close();
bare.close();
fs.rmSync(baseline, { recursive: true, force: true });
const g = median(gameTimes);
const b = median(bareTimes);
console.log(`navigation to the title screen: ${g.toFixed(1)} ms median; ` +
  `xterm.js alone: ${b.toFixed(1)} ms; ratio ${(g / b).toFixed(2)} ` +
  `(${runs} runs each, Chromium)`);
