// A desktop of a test's own, for the browsers that need a real window
// (WebKit's WebDriver; a screen reader's browsers): a display (Xvfb), a
// window manager to give windows the focus as a desktop does (without
// one no window has it, and :focus never matches), and a session bus
// of its own that starts nothing on demand.  Nothing of the user's
// session is reached, and nothing outlives stop().
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { spawn, execFileSync } from 'node:child_process';

const here = path.dirname(fileURLToPath(import.meta.url));

// The first of `names` that is a program on PATH, or null.
export function onPath(names) {
  for (const name of names) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {
      // try the next name
    }
  }
  return null;
}

// Resolves with the first match of `pattern` (by default, the first
// line) in what a child writes to `stream`.
export function firstLine(child, stream, what, pattern = /^(.*)\n/) {
  return new Promise((resolve, reject) => {
    let seen = '';
    child[stream].on('data', (data) => {
      seen += data;
      const found = seen.match(pattern);
      if (found) {
        resolve(found[1].trim());
      }
    });
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(
      `${what} ended (${code}) before it was ready: ${seen.slice(-500)}`)));
  });
}

// A child stopped, and gone; killed if it will not go.
export function ended(child) {
  if (child.exitCode !== null || child.signalCode !== null) {
    return Promise.resolve();
  }
  return new Promise((resolve) => {
    const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
    child.once('exit', () => {
      clearTimeout(timer);
      resolve();
    });
    child.kill();
  });
}

// `env` is the environment the desktop's programs start from; the
// desktop's own `env` adds DISPLAY and DBUS_SESSION_BUS_ADDRESS to it.
// `run` starts a program that stop() ends, in the reverse order.
export async function startDesktop(env, size = '1280x1024') {
  const children = [];
  const run = (command, args, childEnv, stdout = 'ignore', stderr = 'ignore') => {
    const child = spawn(command, args,
      { env: childEnv, stdio: ['ignore', stdout, stderr] });
    child.on('error', () => {});
    children.push(child);
    return child;
  };
  const stop = async () => {
    for (const child of children.reverse()) {
      await ended(child);
    }
  };
  try {
    const display = run('Xvfb', ['-displayfd', '1', '-nolisten', 'tcp',
      '-screen', '0', `${size}x24`], env, 'pipe');
    const own = { ...env,
      DISPLAY: `:${await firstLine(display, 'stdout', 'Xvfb')}` };
    // openbox says it is up by running its startup command.
    const manager = run('openbox', ['--sm-disable', '--startup', 'echo up'],
      own, 'pipe');
    await firstLine(manager, 'stdout', 'openbox');
    // The bus's socket in the desktop's temporary folder: a bus killed
    // with its test leaves it there, not in /tmp.
    const bus = run('dbus-daemon', ['--nofork', '--print-address=1',
      `--config-file=${path.join(here, 'session-bus.conf')}`,
      `--address=unix:tmpdir=${env.TMPDIR || os.tmpdir()}`], own, 'pipe');
    own.DBUS_SESSION_BUS_ADDRESS = await firstLine(bus, 'stdout', 'dbus-daemon');
    return { env: own, run, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}
