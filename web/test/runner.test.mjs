// How `make web-test` runs these tests (tools/web-test.sh), on a stand-in
// test: a Ctrl-C at the terminal stops them, and what a test cut short
// leaves goes with the run.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { it } from 'node:test';
import { scratchFolder } from './harness.mjs';

const script = fileURLToPath(new URL('../../tools/web-test.sh', import.meta.url));

// Runs until a signal comes: a child of its own, a file in its temporary
// folder it never removes, and a word of each step in MARKS.
const STAND_IN = `
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { it } from 'node:test';
const marks = process.env.ESKERWYN_MARKS;
it('runs until stopped', async () => {
  const child = spawn('sleep', ['1000'], { stdio: 'ignore' });
  const left = path.join(os.tmpdir(), 'left-behind');
  fs.writeFileSync(left, '');
  // As the tests' own folders are removed (harness.mjs): node's runner
  // may hand on a signal of its own.
  for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
    process.once(signal, () => {
      fs.writeFileSync(path.join(marks, 'stopped'), signal);
      process.exit(130);
    });
  }
  fs.writeFileSync(path.join(marks, 'started'),
    JSON.stringify({ test: process.pid, child: child.pid, left }));
  await new Promise(() => setInterval(() => {}, 1000));
});
`;

it('a Ctrl-C stops the tests, and what they left in their temporary folder goes',
  { timeout: 120000 }, async () => {
    const root = scratchFolder('eskerwyn-runner-');
    fs.mkdirSync(path.join(root, 'tools'));
    fs.mkdirSync(path.join(root, 'web', 'test'), { recursive: true });
    fs.copyFileSync(script, path.join(root, 'tools', 'web-test.sh'));
    fs.writeFileSync(path.join(root, 'web', 'test', 'stand-in.test.mjs'),
      STAND_IN);
    const marks = path.join(root, 'marks');
    fs.mkdirSync(marks);
    // The runner's word to its own test files is not passed on: the
    // stand-in's runner is a runner of its own.
    const env = { ...process.env, ESKERWYN_MARKS: marks };
    delete env.NODE_TEST_CONTEXT;
    // A group of its own, as a terminal's job is: the Ctrl-C goes to the
    // whole group.
    const run = spawn('bash', [path.join(root, 'tools', 'web-test.sh'),
      'site', 'transcripts', '600'], { detached: true, stdio: 'ignore', env });
    const exited = new Promise((resolve) => run.once('exit', resolve));
    const started = path.join(marks, 'started');
    while (!fs.existsSync(started)) {
      assert.ok(run.exitCode === null && run.signalCode === null,
        'the run ended before its test began');
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    const { test, child, left } = JSON.parse(fs.readFileSync(started, 'utf8'));
    try {
      assert.ok(fs.existsSync(left));
      process.kill(-run.pid, 'SIGINT');
      assert.notEqual(await exited, 0);
      assert.ok(fs.existsSync(path.join(marks, 'stopped')),
        'the test was not stopped');
      assert.throws(() => process.kill(child, 0), { code: 'ESRCH' },
        'the test\'s child still runs');
      assert.ok(!fs.existsSync(left), `${left} is left`);
    } finally {
      fs.rmSync(left, { force: true });
      for (const pid of [-run.pid, test, child]) {
        try {
          process.kill(pid, 'SIGKILL');
        } catch {
          // gone already
        }
      }
    }
  });
