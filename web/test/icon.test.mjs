// The icon is drawn once, in icon.mjs: the SVG that the Debian package
// installs is that drawing, and the PNGs are its pixels.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { it } from 'node:test';
import zlib from 'node:zlib';
import { iconPng, iconSvg } from '../icon.mjs';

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
      const idat = png.indexOf('IDAT') + 4;
      const length = png.readUInt32BE(idat - 8);
      const rows = zlib.inflateSync(png.subarray(idat, idat + length));
      const pixel = (x, y) => rows[y * (size + 1) + 1 + x];
      assert.equal(pixel(0, 0), 0, 'the corner is the field');
      assert.equal(pixel(size / 2, Math.round(size * 0.4)), 16,
        'the keyhole\'s head is gold');
    }
  });
