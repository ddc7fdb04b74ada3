// Lays out the site: the page's own files, the game, the icons drawn by
// icon.mjs, the version in the footer, and a service worker that keeps
// this build's files under a cache named for their contents.
// Usage: node web/build-site.mjs SITE_DIR GAME_JS VERSION
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { iconPng, iconSvg } from './icon.mjs';

const [site, gameJs, version] = process.argv.slice(2);
if (!site || !gameJs || !/^[0-9]+(\.[0-9]+)*$/.test(version || '')) {
  console.error('usage: node web/build-site.mjs SITE_DIR GAME_JS VERSION');
  process.exit(2);
}
const pageDir = path.join(import.meta.dirname, 'site');

const files = new Map([
  ['index.html', fs.readFileSync(path.join(pageDir, 'index.html'), 'utf8')
    .replaceAll('@VERSION@', version)],
  ['page.js', fs.readFileSync(path.join(pageDir, 'page.js'))],
  ['page.css', fs.readFileSync(path.join(pageDir, 'page.css'))],
  ['manifest.webmanifest',
    fs.readFileSync(path.join(pageDir, 'manifest.webmanifest'))],
  ['eskerwyn.js', fs.readFileSync(gameJs)],
  ['icon.svg', iconSvg()],
  ['icon-192.png', iconPng(192)],
  ['icon-512.png', iconPng(512)],
]);

const hash = crypto.createHash('sha256');
for (const [name, contents] of [...files].sort()) {
  hash.update(name).update('\0').update(contents).update('\0');
}
const build = hash.digest('hex').slice(0, 16);
const kept = ['./', ...[...files.keys()].sort()];
files.set('sw.js', fs.readFileSync(path.join(pageDir, 'sw.js'), 'utf8')
  .replace('@BUILD@', build)
  .replace('@FILES@', JSON.stringify(kept)));

fs.rmSync(site, { recursive: true, force: true });
fs.mkdirSync(site, { recursive: true });
for (const [name, contents] of files) {
  fs.writeFileSync(path.join(site, name), contents);
}
