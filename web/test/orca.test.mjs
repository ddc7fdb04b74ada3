// What a screen reader says.  Debian's Orca on a desktop of the test's
// own (Xvfb, openbox, a session bus with the accessibility bus on it, a
// speech server whose one voice is silent) reads the page in Firefox and
// Chromium while real key presses (xdotool, through the X server) play
// it.  What Orca speaks is read from its own speech log, the one it keeps
// for its regression tests, written to a file as it goes.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawn, execFileSync } from 'node:child_process';
import { describe, before, after, it } from 'node:test';
import puppeteer from 'puppeteer-core';
import { BROWSERS, startServer, nextWait, newestSaid, scratchFolder } from './harness.mjs';
import { startDesktop, firstLine, ended, onPath } from './desktop.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const oneBlank = (text) => text.replace(/\s+/g, ' ').trim();

// Orca's settings for the test, and its speech log: one JSON string a
// line, so that a phrase with line ends in it stays one line.  No echo
// of the keys pressed: what is heard is the page's.
const CUSTOMIZATIONS = `
import json, logging, os
import orca.settings
orca.settings.enableKeyEcho = False
orca.settings.enableEchoByCharacter = False
orca.settings.enableEchoByWord = False
class _Line(logging.Formatter):
    def format(self, record):
        return json.dumps(record.getMessage())
_handler = logging.FileHandler(os.environ['ESKERWYN_SPEECH_LOG'],
                               encoding='utf-8')
_handler.setFormatter(_Line())
logging.getLogger('speech').addHandler(_handler)
`;

async function until(ready, what, limit = 20000) {
  const deadline = Date.now() + limit;
  while (!ready()) {
    if (Date.now() > deadline) {
      throw new Error(`${what} not ready after ${limit} ms`);
    }
    await sleep(100);
  }
}

// Orca will not start beside another of the same user's (the player's
// own screen reader, say), nor would the test stop that one.
function otherOrca() {
  try {
    execFileSync('pgrep', ['-u', String(process.getuid()), '-x', 'orca']);
    return true;
  } catch {
    return false;
  }
}

// Orca will not start beside another of the same user's, and the test
// must not stop a player's own: it waits its turn, for a while, and fails
// if none comes, rather than passing without a screen reader.
async function ownTurn(limitMs = 180000) {
  const until = Date.now() + limitMs;
  while (otherOrca()) {
    if (Date.now() > until) {
      throw new Error('another Orca of this user\'s has been running for ' +
        `${limitMs / 1000} s; the test needs its own (pgrep -u ` +
        `${process.getuid()} -x orca)`);
    }
    await new Promise((resolve) => setTimeout(resolve, 1000));
  }
}

// What Orca has said, phrase by phrase, read from its log as it grows.
class Speech {
  constructor(file) {
    this.file = file;
    this.read = 0;
    this.phrases = [];
  }

  poll() {
    let bytes;
    try {
      bytes = fs.readFileSync(this.file);
    } catch {
      return;
    }
    // Whole lines only: a line still being written is read next time.
    const end = bytes.lastIndexOf(0x0a) + 1;
    if (end <= this.read) {
      return;
    }
    for (const line of bytes.subarray(this.read, end).toString('utf8')
      .split('\n').filter(Boolean)) {
      const said = JSON.parse(line).match(/^SPEECH OUTPUT: '([\s\S]*)'/);
      if (said) {
        this.phrases.push(oneBlank(said[1]));
      }
    }
    this.read = end;
  }

  // Everything said after phrase `mark`, once each of `awaited` has
  // been said (however slow a loaded machine makes Orca) and Orca has
  // then been quiet for `quiet` ms: a repeat comes within that, or is
  // heard with the next step's text.
  async since(mark, awaited = [], quiet = 1500) {
    const said = () => this.phrases.slice(mark).join(' ');
    const deadline = Date.now() + 30000;
    let count = -1;
    let still = Date.now();
    for (;;) {
      this.poll();
      if (this.phrases.length !== count) {
        count = this.phrases.length;
        still = Date.now();
      } else if (Date.now() > deadline || (Date.now() - still >= quiet &&
          awaited.every((part) => said().includes(part)))) {
        return this.phrases.slice(mark);
      }
      await sleep(50);
    }
  }
}

// Mesa keeps its shader cache under the home the password file names,
// whatever HOME says, where no cache folder is named; nothing of this
// test's may write there.
const mesaIndex = path.join(os.userInfo().homedir, '.cache',
  'mesa_shader_cache', 'index');
function mesaStamp() {
  try {
    return fs.statSync(mesaIndex).mtimeMs;
  } catch {
    return null;
  }
}

// The test's desktop (desktop.mjs) with the accessibility bus on its
// session bus, a speech server and Orca.
async function startReader(home) {
  const runtime = path.join(home, 'run');
  fs.mkdirSync(runtime, { mode: 0o700 });
  const desktop = await startDesktop({ PATH: process.env.PATH, HOME: home,
    TMPDIR: home, LANG: 'C.UTF-8', XDG_RUNTIME_DIR: runtime,
    XDG_CACHE_HOME: path.join(home, 'cache') });
  try {
    const env = { ...desktop.env, GNOME_ACCESSIBILITY: '1',
      ACCESSIBILITY_ENABLED: '1' };
    desktop.run('/usr/libexec/at-spi-bus-launcher', ['--launch-immediately'],
      env);
    // The speech server, started before Orca (which would start one of
    // its own): the dummy voice only, played to libao's null output.
    fs.writeFileSync(path.join(home, '.libao'), 'default_driver=null\nquiet\n');
    const config = path.join(home, 'speechd');
    fs.mkdirSync(config);
    fs.writeFileSync(path.join(config, 'speechd.conf'),
      'AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n' +
      'AudioOutputMethod "libao"\n');
    const socket = path.join(runtime, 'speech-dispatcher', 'speechd.sock');
    fs.mkdirSync(path.dirname(socket));
    desktop.run('speech-dispatcher', ['--run-single', '--timeout', '0',
      '--config-dir', config, '--communication-method', 'unix_socket',
      '--socket-path', socket], env);
    await until(() => fs.existsSync(socket), 'speech-dispatcher');
    const prefs = path.join(home, 'orca');
    fs.mkdirSync(prefs);
    fs.writeFileSync(path.join(prefs, 'orca-customizations.py'), CUSTOMIZATIONS);
    const log = path.join(home, 'speech.log');
    // ESKERWYN_ORCA_DEBUG names a file for Orca's debug log: why it
    // said what it said.
    const debug = process.env.ESKERWYN_ORCA_DEBUG;
    desktop.run('orca', ['--user-prefs', prefs, '--disable', 'braille',
      ...(debug ? ['--debug-file', path.resolve(debug)] : [])],
    { ...env, ESKERWYN_SPEECH_LOG: log });
    const speech = new Speech(log);
    await until(() => {
      speech.poll();
      return speech.phrases.includes('Screen reader on.');
    }, 'Orca', 60000);
    return { env, speech, stop: desktop.stop };
  } catch (error) {
    await desktop.stop();
    throw error;
  }
}

// The browser as a player starts it, with the page, and a connection
// for the test to read the page's state by.  Nothing of puppeteer's
// own settings: the browser is as a user would have it, and Chromium
// gives its accessibility tree to the desktop.
async function startBrowser(name, desktopEnv, home, url) {
  const profile = path.join(home, name);
  fs.mkdirSync(profile);
  // Chromium leaves its singleton socket's folder in the temporary
  // folder, even when closed: the desktop's is the home, which goes.
  // Its socket's path must fit in 107 bytes: no folder more than needed.
  const env = desktopEnv;
  if (name === 'chromium') {
    const child = spawn(process.env.ESKERWYN_CHROMIUM ||
      onPath(['chromium', 'chromium-browser']), [
      `--user-data-dir=${profile}`, '--remote-debugging-port=0',
      '--force-renderer-accessibility', '--disable-gpu', '--no-first-run',
      '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--password-store=basic', '--window-size=1000,900',
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), url],
    { env, stdio: ['ignore', 'ignore', 'pipe'] });
    return connected(child, async () => puppeteer.connect({
      browserWSEndpoint: await firstLine(child, 'stderr', 'Chromium',
        /DevTools listening on (ws:\S+)/),
      defaultViewport: null }));
  }
  const child = spawn(process.env.ESKERWYN_FIREFOX ||
    onPath(['firefox-esr', 'firefox']), ['--new-instance', '--no-remote',
    '--profile', profile, '--remote-debugging-port', '0', url],
  { env, stdio: ['ignore', 'ignore', 'pipe'] });
  return connected(child, async () => puppeteer.connect({
    browserWSEndpoint: `${await firstLine(child, 'stderr', 'Firefox',
      /WebDriver BiDi listening on (ws:\S+)/)}/session`,
    protocol: 'webDriverBiDi', defaultViewport: null }));
}

// The browser and the test's connection to it; the browser stopped if
// there is none.
async function connected(child, connect) {
  try {
    return { child, browser: await connect() };
  } catch (error) {
    await ended(child);
    throw error;
  }
}

// From the title a key at each pause, answers at the menus, a wrong one
// among them, a way there and back to the answer field with Tab, then
// the end of input.  `says`: what the new text is.
const STEPS = [
  { keys: ['k'], says: /^Tracking the King was simple/ },
  { keys: ['k'], says: /^Your current position: \(0, 0\) Actions:/ },
  { keys: ['l', 'Return'], says: /^You find nothing\. Press any key/ },
  { keys: ['k'], says: /^Your current position: \(0, 0\) Actions:/ },
  { keys: ['x', 'Return'], says: /^Please select an appropriate letter\./ },
  // Typed ahead, in 150 ms: the screen between is heard all the same.
  { keys: ['space', 'm', 'Return'], ahead: 'Your current position: (0, 0) Actions:',
    says: /^Which way do you go\?/ },
];
const asked = (text) => text.slice(text.lastIndexOf('\n') + 1);
const times = (text, part) => text.split(part).length - 1;
// A text's lines that are long enough to be its own.
const lines = (text) => text.split('\n').map(oneBlank)
  .filter((line) => line.length >= 12);

for (const name of BROWSERS.filter((b) => b !== 'webkit')) {
  describe(`Orca in ${name}`, () => {
    let home;
    let desktop;
    let started;
    let server;
    let url;
    let mesaBefore;
    // Everything started, stopped in reverse order; twice does no harm.
    const stop = async () => {
      if (started) {
        await started.browser.close().catch(() => {});
        await ended(started.child);
        started = null;
      }
      await desktop?.stop();
      desktop = null;
      server?.close();
      server = null;
      if (home) {
        fs.rmSync(home, { recursive: true, force: true, maxRetries: 10 });
        home = null;
      }
    };
    // Node 18 runs no after hook once a before hook has failed: a set-up
    // that fails stops what it started itself.
    before(async () => {
      try {
        mesaBefore = mesaStamp();
        await ownTurn();
        home = scratchFolder('eskerwyn-orca-');
        desktop = await startReader(home);
        ({ server, url } = await startServer());
        started = await startBrowser(name, desktop.env, home, url);
      } catch (error) {
        await stop();
        throw error;
      }
    });
    after(stop);

    it('says each new text once, nothing of the screen before, the question coming back, and the end',
      async () => {
        const { speech, env } = desktop;
        const [page] = await started.browser.pages();
        // The browser opened the page itself, and may still be on its way
        // there from a blank page: a wait for the title that outlives the
        // navigation, then the wait itself.
        await page.waitForFunction((wanted) => location.href === wanted &&
          Number(document.body?.dataset.waits) > 0, { polling: 100,
          timeout: 30000 }, url);
        let at = await nextWait(page, 0, 30000);
        // The keys go where the desktop sends them: the window active.
        execFileSync('xdotool', ['search', '--sync', '--onlyvisible',
          '--class', '--pid', String(started.child.pid), '.',
          'windowactivate', '--sync'], { env, timeout: 20000 });
        const press = (...keys) => execFileSync('xdotool',
          ['key', '--delay', '100', ...keys], { env });
        // What the page put in its live region at this wait: its text.
        const spoken = () => newestSaid(page);
        // The new text is heard once, and nothing else of it, of the
        // answer field or of the screen before.
        const heardOnce = (said, text, previous, step) => {
          // Only the title's comes with the field, as the page opens.
          const field = previous === null;
          const all = said.join(' ');
          const whole = oneBlank(text);
          const seen = `${step}: heard ${JSON.stringify(said)}`;
          assert.equal(times(all, whole), 1, `${seen}, not once "${whole}"`);
          const rest = all.replace(whole, '');
          for (const line of lines(text)) {
            assert.ok(!rest.includes(line), `${seen}: "${line}" again`);
          }
          if (!field) {
            assert.doesNotMatch(rest, /Your answer/, seen);
          }
          for (const line of lines(previous ?? '')) {
            assert.ok(lines(text).includes(line) || !all.includes(line),
              `${seen}: "${line}" of the text before`);
          }
        };

        let previous = await spoken();
        assert.match(previous, /^={20}\nVANTORELL: {2}ESKERWYN\n/);
        heardOnce(await speech.since(0, [oneBlank(previous)]), previous, null,
          'the title');
        for (const { keys, says, ahead } of STEPS) {
          const mark = speech.phrases.length;
          const waited = at.waits;
          if (ahead) {
            execFileSync('xdotool', ['key', '--delay', '50', ...keys], { env });
          } else {
            press(...keys);
          }
          // Typed ahead, the game waits once between.
          at = await nextWait(page, waited + (ahead ? 1 : 0), 30000)
            .catch(async (error) => {
              // Keys the screen reader kept, for one.
              throw new Error(`${error.message} after ${keys}; Orca said ` +
                JSON.stringify(await speech.since(mark)));
            });
          let text = await spoken();
          const said = await speech.since(mark, [oneBlank(text)]);
          if (ahead) {
            // The screen between heard once, before the text after it:
            // the keys would have cut it short, and the page held it
            // until they had come, or said it again.
            const all = said.join(' ');
            text = text.slice(text.search(/Which way/));
            assert.equal(times(all, ahead), 1,
              `typed ahead: heard ${JSON.stringify(said)}`);
            assert.ok(all.indexOf(ahead) < all.indexOf(oneBlank(text)),
              `typed ahead: heard ${JSON.stringify(said)}`);
          }
          assert.match(oneBlank(text), says);
          if (!ahead) {
            heardOnce(said, text, previous, keys.join('+'));
          }
          previous = text;
        }

        // Away from the answer field and back: it says what is asked.
        assert.equal(at.state, 'line');
        let mark = speech.phrases.length;
        press('Tab');
        await speech.since(mark, ['push button']);
        mark = speech.phrases.length;
        press('shift+Tab');
        const back = await speech.since(mark, ['Your answer entry']);
        assert.equal(await page.evaluate(() => document.activeElement.id),
          'answer');
        assert.ok(back.some((p) => /^Your answer entry/.test(p)),
          JSON.stringify(back));
        assert.equal(times(back.join(' '), oneBlank(asked(previous))), 1,
          `coming back: ${JSON.stringify(back)}`);

        // The end of input: the rest, then that the game has ended, once.
        mark = speech.phrases.length;
        press('ctrl+d');
        at = await nextWait(page, at.waits);
        assert.equal(at.state, 'ended');
        const last = await spoken();
        assert.notEqual(last, '');
        const end = await speech.since(mark,
          ['The game has ended.', oneBlank(last)]);
        assert.equal(times(end.join(' '), 'The game has ended.'), 1,
          JSON.stringify(end));
        heardOnce(end, last, previous, 'ctrl+d');
        assert.ok(end.some((p) => /^New game push button/.test(p)),
          JSON.stringify(end));
      });

    it('leaves nothing in the home the password file names', () => {
      assert.equal(mesaStamp(), mesaBefore, `${mesaIndex} was written`);
    });
  });
}
