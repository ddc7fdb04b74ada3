// The icon is drawn once, in icon.mjs: the SVG that the Debian package
// installs is that drawing, and the PNGs are its pixels.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, it } from 'node:test';
import zlib from 'node:zlib';
import { zlibStream } from '../deflate.mjs';
import { iconIco, iconPng, iconSvg } from '../icon.mjs';

const PINNED = {
  png192: '7dd06241109bc3c0e4eb7e1aefcde26e918d6557da14dbcab24d784b5d390225',
  png512: 'b11b4dcf6fa7840a5e5e2b33760135815c1bd9f0d543216a6d8766a18d3e2112',
  ico: 'f7ecc6c0148180c2f5d877d10c6750362e55218f5b5e1aa611df1bca8f741381',
};

// The compressed pixels of a PNG.
function idatOf(png) {
  const idat = png.indexOf('IDAT') + 4;
  return png.subarray(idat, idat + png.readUInt32BE(idat - 8));
}

// The folder of this file (import.meta.dirname needs Node 20.11).
const here = path.dirname(fileURLToPath(import.meta.url));

it('the committed SVG is the drawing', () => {
  const committed = fs.readFileSync(
    path.join(here, '../../data/eskerwyn.svg'), 'utf8');
  assert.equal(committed, iconSvg());
});

it('the PNGs are square, paletted, gold in the middle and field at the edge',
  () => {
    for (const size of [192, 512]) {
      const png = iconPng(size);
      assert.equal(png.readUInt32BE(16), size);
      assert.equal(png.readUInt32BE(20), size);
      const rows = zlib.inflateSync(idatOf(png));
      const pixel = (x, y) => rows[y * (size + 1) + 1 + x];
      assert.equal(pixel(0, 0), 0, 'the corner is the field');
      assert.equal(pixel(size / 2, Math.round(size * 0.4)), 16,
        'the keyhole\'s head is gold');
    }
  });

// The icons' bytes come from the project's own deflate, whatever zlib
// the Node.js that builds them has; zlib reads them back.
describe('the project\'s own deflate', () => {
  const random = (size, seed) => {
    const out = Buffer.alloc(size);
    let x = seed;
    for (let i = 0; i < size; i += 1) {
      x = (Math.imul(x, 1103515245) + 12345) >>> 0;
      out[i] = x >>> 24;
    }
    return out;
  };
  const cases = [
    ['nothing', Buffer.alloc(0)],
    ['one byte', Buffer.from('a')],
    ['a run longer than the longest match', Buffer.alloc(70000, 7)],
    ['repeats further back than the window', Buffer.concat([
      random(33000, 1), random(33000, 1)])],
    ['bytes that do not repeat', random(5000, 2)],
    ['one symbol then another', Buffer.concat([Buffer.alloc(300, 1),
      Buffer.alloc(300, 2)])],
    ['the icon\'s rows', zlib.inflateSync(idatOf(iconPng(512)))],
  ];
  for (const [name, data] of cases) {
    it(`gives back ${name}`, () => {
      const stream = zlibStream(data);
      assert.ok(zlib.inflateSync(stream).equals(data));
      // Never much longer than zlib's own best.
      const best = zlib.deflateSync(data, { level: 9 }).length;
      assert.ok(stream.length <= best * 1.15 + 16,
        `${stream.length} bytes where zlib takes ${best}`);
    });
  }

  // Pinned: any Node.js, with any zlib, makes these bytes.  A change to
  // the drawing or the deflate changes them on purpose.
  it('gives the icons the same bytes with any Node.js', () => {
    const sum = (bytes) => crypto.createHash('sha256').update(bytes)
      .digest('hex');
    assert.deepEqual({
      png192: sum(iconPng(192)), png512: sum(iconPng(512)), ico: sum(iconIco()),
    }, PINNED);
  });
});
