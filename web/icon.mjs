// The game's icon, drawn here: a gold keyhole on a night-blue field, with
// the motif inside the middle 60 %, so that it also serves as a maskable
// icon.  One drawing gives the SVG and the PNGs, so they cannot differ.
import fs from 'node:fs';
import { fileURLToPath } from 'node:url';

import { zlibStream } from './deflate.mjs';

const FIELD = [0x10, 0x18, 0x2a];
const GOLD = [0xe8, 0xb8, 0x4a];
// In a 100 by 100 square: the keyhole's round head and its tapering foot.
const HEAD = { x: 50, y: 40, r: 13 };
const FOOT = [[44, 46], [56, 46], [61, 72], [39, 72]];

export function iconSvg() {
  const hex = (c) => '#' + c.map((v) => v.toString(16).padStart(2, '0')).join('');
  const points = FOOT.map(([x, y]) => `${x},${y}`).join(' ');
  return '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">' +
    `<rect width="100" height="100" fill="${hex(FIELD)}"/>` +
    `<circle cx="${HEAD.x}" cy="${HEAD.y}" r="${HEAD.r}" fill="${hex(GOLD)}"/>` +
    `<polygon points="${points}" fill="${hex(GOLD)}"/></svg>\n`;
}

function inside(x, y) {
  if ((x - HEAD.x) ** 2 + (y - HEAD.y) ** 2 <= HEAD.r ** 2) {
    return true;
  }
  // The foot is convex: inside when on the same side of every edge.
  let sign = 0;
  for (let i = 0; i < FOOT.length; i += 1) {
    const [ax, ay] = FOOT[i];
    const [bx, by] = FOOT[(i + 1) % FOOT.length];
    const cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
    if (cross !== 0) {
      if (sign !== 0 && Math.sign(cross) !== sign) {
        return false;
      }
      sign = Math.sign(cross);
    }
  }
  return true;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) {
    c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) {
    c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  }
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// A PNG of `size` pixels square: each pixel's share of gold, sampled 4
// by 4, picks one of 17 shades between the field and the gold; paletted,
// or as plain red, green, blue and alpha (for a Windows icon).
export function iconPng(size, { truecolour = false } = {}) {
  const SAMPLES = 4;
  const palette = Buffer.alloc(3 * (SAMPLES * SAMPLES + 1));
  for (let level = 0; level <= SAMPLES * SAMPLES; level += 1) {
    for (let i = 0; i < 3; i += 1) {
      palette[3 * level + i] = Math.round(FIELD[i] +
        (GOLD[i] - FIELD[i]) * level / (SAMPLES * SAMPLES));
    }
  }
  const channels = truecolour ? 4 : 1;
  const stride = size * channels + 1;
  const rows = Buffer.alloc(size * stride);
  for (let py = 0; py < size; py += 1) {
    rows[py * stride] = 0;  // no filter
    for (let px = 0; px < size; px += 1) {
      let level = 0;
      for (let sy = 0; sy < SAMPLES; sy += 1) {
        for (let sx = 0; sx < SAMPLES; sx += 1) {
          const x = ((px + (sx + 0.5) / SAMPLES) * 100) / size;
          const y = ((py + (sy + 0.5) / SAMPLES) * 100) / size;
          level += inside(x, y) ? 1 : 0;
        }
      }
      const at = py * stride + 1 + px * channels;
      if (truecolour) {
        palette.copy(rows, at, 3 * level, 3 * level + 3);
        rows[at + 3] = 0xff;
      } else {
        rows[at] = level;
      }
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits per sample or index
  header[9] = truecolour ? 6 : 3;  // RGBA, or palette colour
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    ...(truecolour ? [] : [chunk('PLTE', palette)]),
    chunk('IDAT', zlibStream(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// A Windows icon file: the drawing at the sizes Windows shows, each a
// PNG, as icon files may hold them since Windows Vista.
export function iconIco(sizes = [16, 24, 32, 48, 64, 256]) {
  const images = sizes.map((size) => iconPng(size, { truecolour: true }));
  const head = Buffer.alloc(6 + 16 * sizes.length);
  head.writeUInt16LE(1, 2);  // an icon
  head.writeUInt16LE(sizes.length, 4);
  let offset = head.length;
  sizes.forEach((size, i) => {
    const entry = 6 + 16 * i;
    head[entry] = size % 256;  // 0 stands for 256
    head[entry + 1] = size % 256;
    head.writeUInt16LE(1, entry + 4);  // planes
    head.writeUInt16LE(32, entry + 6);  // bits per pixel
    head.writeUInt32LE(images[i].length, entry + 8);
    head.writeUInt32LE(offset, entry + 12);
    offset += images[i].length;
  });
  return Buffer.concat([head, ...images]);
}

// `node web/icon.mjs ico FILE`: writes the Windows icon, for the .exe.
if (process.argv[1] === fileURLToPath(import.meta.url)) {
  if (process.argv[2] !== 'ico' || !process.argv[3]) {
    console.error('usage: node web/icon.mjs ico FILE');
    process.exit(2);
  }
  fs.writeFileSync(process.argv[3], iconIco());
}
