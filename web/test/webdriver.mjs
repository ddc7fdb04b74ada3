// WebKit, Safari's engine, for the page's tests: Debian's WebKitGTK
// WebDriver (webkit2gtk-driver) driving its MiniBrowser under Xvfb.  It
// speaks W3C WebDriver, not the DevTools protocol, so this file gives the
// tests the small part of puppeteer's Page they use, over WebDriver: a
// script run in the page, keys, clicks, the window's size, navigation.
// Each page is a WebDriver session of its own, with storage of its own.
import { execFileSync } from 'node:child_process';
import net from 'node:net';
import { startDesktop, onPath } from './desktop.mjs';

const MINIBROWSER_DIRS = ['/usr/lib/x86_64-linux-gnu', '/usr/lib/aarch64-linux-gnu',
  '/usr/lib'];

function miniBrowser() {
  for (const dir of MINIBROWSER_DIRS) {
    for (const api of ['4.1', '4.0', '6.0']) {
      const path = `${dir}/webkit2gtk-${api}/MiniBrowser`;
      try {
        execFileSync('test', ['-x', path]);
        return path;
      } catch {
        // the next one
      }
    }
  }
  return null;
}

const freePort = () => new Promise((resolve, reject) => {
  const server = net.createServer();
  server.once('error', reject);
  server.listen(0, '127.0.0.1', () => {
    const { port } = server.address();
    server.close(() => resolve(port));
  });
});

// WebDriver's names for the keys the tests press, by puppeteer's names.
const KEYS = {
  Enter: '\uE007', Tab: '\uE004', Shift: '\uE008', Control: '\uE009',
  Alt: '\uE00A', Meta: '\uE03D', Escape: '\uE00C', Backspace: '\uE003',
  PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010', Home: '\uE011',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014',
  ArrowDown: '\uE015', F2: '\uE032', ' ': ' ',
};
const keyValue = (key) => KEYS[key] ??
  (/^Key[A-Z]$/.test(key) ? key.slice(3).toLowerCase() : key);

class WebDriverPage {
  constructor(base, id) {
    this.base = base;
    this.id = id;
    this.handlers = { pageerror: [] };
    this.lastError = null;
    this.overWebDriver = true;
    this.keyboard = {
      press: (key) => this.keys([['keyDown', key], ['keyUp', key]]),
      down: (key) => this.keys([['keyDown', key]]),
      up: (key) => this.keys([['keyUp', key]]),
      // A character with no key of its own (a control byte) goes into the
      // field as text, as puppeteer's type() does.
      type: async (text) => {
        for (const c of text) {
          if (c < ' ' || c === '\x7f') {
            await this.keyboard.sendCharacter(c);
          } else {
            await this.keys([['keyDown', c], ['keyUp', c]]);
          }
        }
      },
      // As puppeteer's: the text goes into the focused field, no key.
      sendCharacter: (text) => this.evaluate((t) => {
        const field = document.activeElement;
        field.setRangeText(t, field.selectionStart, field.selectionEnd, 'end');
        field.dispatchEvent(new InputEvent('input',
          { bubbles: true, data: t, inputType: 'insertText' }));
      }, text),
    };
  }

  async command(method, path, body) {
    const response = await fetch(`${this.base}/session/${this.id}${path}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await response.json();
    if (value && value.error) {
      throw new Error(`WebDriver ${path}: ${value.error}: ${value.message}`);
    }
    return value;
  }

  keys(steps) {
    return this.command('POST', '/actions', {
      actions: [{ type: 'key', id: 'keyboard',
        actions: steps.map(([type, key]) => ({ type, value: keyValue(key) })) }],
    });
  }

  // The page's own handlers show an error in #status; each script reads
  // it on the way back, so an error in the page is never missed.
  async evaluate(fn, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      const args = Array.prototype.slice.call(arguments, 0, -1);
      const shown = () => {
        const status = document.getElementById('status');
        return status && status.className === 'error' ? status.textContent : null;
      };
      Promise.resolve().then(() => (${String(fn)}).apply(null, args)).then(
        (value) => done({ value: value === undefined ? null : value,
          shownError: shown() }),
        (thrown) => done({ thrown: String(thrown && thrown.stack || thrown),
          shownError: shown() }));`;
    const result = await this.command('POST', '/execute/async',
      { script, args });
    if (result.shownError && result.shownError !== this.lastError) {
      this.lastError = result.shownError;
      for (const handler of this.handlers.pageerror) {
        handler(result.shownError);
      }
    }
    if ('thrown' in result) {
      throw new Error(result.thrown);
    }
    return result.value;
  }

  $eval(selector, fn, ...args) {
    return this.evaluate(`(selector, ...args) =>
      (${String(fn)})(document.querySelector(selector), ...args)`,
    selector, ...args);
  }

  async waitForFunction(fn, options = {}, ...args) {
    const limit = Date.now() + (options.timeout ?? 30000);
    while (!(await this.evaluate(fn, ...args))) {
      if (Date.now() > limit) {
        throw new Error('Waiting failed: timed out');
      }
      await new Promise((resolve) => setTimeout(resolve, options.polling ?? 50));
    }
  }

  async click(selector) {
    const element = await this.command('POST', '/element',
      { using: 'css selector', value: selector });
    const id = Object.values(element)[0];
    await this.command('POST', `/element/${id}/click`, {});
  }

  // The window's outer size, corrected until the page has the size asked.
  async setViewport({ width, height }) {
    let outer = { width, height };
    for (let i = 0; i < 3; i += 1) {
      await this.command('POST', '/window/rect', outer);
      const inner = await this.evaluate(() =>
        ({ width: window.innerWidth, height: window.innerHeight }));
      if (inner.width === width && inner.height === height) {
        return;
      }
      outer = { width: outer.width + width - inner.width,
        height: outer.height + height - inner.height };
    }
  }

  goto(url) {
    this.lastError = null;
    return this.command('POST', '/url', { url });
  }

  reload() {
    this.lastError = null;
    return this.command('POST', '/refresh', {});
  }

  // Only errors can be listened to here; the console is not reachable.
  on(event, handler) {
    if (event === 'pageerror') {
      this.handlers.pageerror.push(handler);
    }
  }

  close() {
    return fetch(`${this.base}/session/${this.id}`, { method: 'DELETE' });
  }
}

class WebDriverContext {
  constructor(base, binary) {
    this.base = base;
    this.binary = binary;
    this.pages = [];
  }

  async newPage() {
    const response = await fetch(`${this.base}/session`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ capabilities: { alwaysMatch: {
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: this.binary,
          args: ['--automation'] },
      } } }),
    });
    const { value } = await response.json();
    if (!value.sessionId) {
      throw new Error(`WebKitWebDriver made no session: ${JSON.stringify(value)}`);
    }
    const page = new WebDriverPage(this.base, value.sessionId);
    await page.command('POST', '/timeouts', { script: 120000 });
    this.pages.push(page);
    return page;
  }

  async close() {
    await Promise.all(this.pages.map((page) => page.close()));
    this.pages = [];
  }
}

// The driver on a port of its own, on a display of its own.
export async function launchWebKit(env) {
  const driver = process.env.ESKERWYN_WEBKITDRIVER || onPath(['WebKitWebDriver']);
  const binary = process.env.ESKERWYN_MINIBROWSER || miniBrowser();
  if (!driver || !binary || !onPath(['Xvfb']) || !onPath(['openbox'])) {
    throw new Error('WebKit needs webkit2gtk-driver, xvfb and ' +
      'openbox');
  }
  const desktop = await startDesktop(env, '2200x1800');
  const port = await freePort();
  // No accessibility bus and no portals: the browser has none to reach
  // on this desktop.
  desktop.run(driver, [`--port=${port}`],
    { ...desktop.env, NO_AT_BRIDGE: '1', GTK_USE_PORTAL: '0' });
  const base = `http://127.0.0.1:${port}`;
  for (let tries = 0; ; tries += 1) {
    try {
      const status = await (await fetch(`${base}/status`)).json();
      if (status.value?.ready) {
        break;
      }
    } catch {
      // not listening yet
    }
    if (tries > 100) {
      await desktop.stop();
      throw new Error('WebKitWebDriver did not start');
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const contexts = [];
  const newContext = () => {
    const context = new WebDriverContext(base, binary);
    contexts.push(context);
    return context;
  };
  const browser = {
    createBrowserContext: async () => newContext(),
    defaultBrowserContext: newContext,
  };
  const close = async () => {
    await Promise.all(contexts.map((context) => context.close()));
    await desktop.stop();
  };
  return { browser, close };
}
