// The game built for the page, without a browser: fed each transcript's
// input a line at a time, as the page hands it over, and a key at every
// pause, it writes every byte of the transcript, as the terminal game
// does, but for a clear where a pause waited instead of a form feed.
// It calls on the page exactly what contract.js names, and nothing else.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { TRANSCRIPTS, siteFile } from './harness.mjs';

const require = createRequire(import.meta.url);
const contract = require('../site/contract.js');

// A page that answers only the contract's calls: any other name the game
// asked for would fail the test.
function strictly(page) {
  return new Proxy(page, {
    get(target, name) {
      assert.ok(contract.PAGE_CALLS.includes(name) && name in target,
        `the game asked the page for ${String(name)}`);
      return target[name];
    },
  });
}

async function play(input) {
  // A fresh copy of the module each game, as the page's "New game" makes.
  const file = siteFile('eskerwyn.js');
  delete require.cache[require.resolve(file)];
  const createEskerwyn = require(file);
  let at = 0;
  const written = [];
  // Paragraphs open and close in turn, and none is left open.
  let flowing = false;
  const page = {
    async readLine(size) {
      const newline = input.indexOf(0x0a, at);
      const end = Math.min(newline < 0 ? input.length : newline + 1, at + size);
      const line = input.subarray(at, end);
      at = end;
      return line;
    },
    async waitForKey() {
      return contract.KEY.PRESSED;
    },
    write(bytes) {
      written.push(Buffer.from(bytes));
    },
    writeError(bytes) {
      written.push(Buffer.from(bytes));
    },
    clear() {
      written.push(Buffer.from('<clear>'));
    },
    flow(on) {
      assert.equal(on, !flowing, 'a paragraph opened twice or closed twice');
      flowing = on;
    },
  };
  const { exited } = await contract.start(createEskerwyn,
    fs.readFileSync(siteFile('eskerwyn.wasm')), strictly(page));
  const status = await exited;
  assert.equal(flowing, false, 'a paragraph was left open');
  return { status, output: Buffer.concat(written) };
}

describe('the game built for the page', () => {
  const cases = fs.readdirSync(TRANSCRIPTS).filter((f) => f.endsWith('.in'));
  for (const file of cases) {
    it(file.slice(0, -3), async () => {
      const input = fs.readFileSync(path.join(TRANSCRIPTS, file));
      const expected = fs.readFileSync(
        path.join(TRANSCRIPTS, file.replace(/\.in$/, '.out')));
      const { status, output } = await play(input);
      assert.equal(status, 0);
      const clear = Buffer.from('<clear>');
      const pieces = [];
      let at = 0;
      for (let i = output.indexOf(clear); i >= 0;
        i = output.indexOf(clear, at)) {
        pieces.push(output.subarray(at, i), Buffer.from('\f'));
        at = i + clear.length;
      }
      pieces.push(output.subarray(at));
      assert.equal(Buffer.concat(pieces).toString('latin1'),
        expected.toString('latin1'));
    });
  }
});
