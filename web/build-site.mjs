// Lays out the site: the page's own files, the game, the icons drawn by
// icon.mjs, the version in the footer, and a service worker that keeps
// this build's files under a cache named for their contents.
// Usage: node web/build-site.mjs SITE_DIR GAME_JS VERSION
import crypto from 'node:crypto';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { iconPng, iconSvg } from './icon.mjs';

// The folder of this file (import.meta.dirname needs Node 20.11).
const here = path.dirname(fileURLToPath(import.meta.url));

const [site, gameJs, version] = process.argv.slice(2);
if (!site || !gameJs || !/^[0-9]+(\.[0-9]+)*$/.test(version || '')) {
  console.error('usage: node web/build-site.mjs SITE_DIR GAME_JS VERSION');
  process.exit(2);
}
const pageDir = path.join(here, 'site');
const wasm = fs.readFileSync(gameJs.replace(/\.js$/, '.wasm'));

// Every file but the page and its worker carries its contents' hash in
// its name, so that a host may keep it for a year: a new build has new
// names.
function hashed(name, contents) {
  const hash = crypto.createHash('sha256').update(contents).digest('hex');
  const ext = path.extname(name);
  return `${name.slice(0, -ext.length)}.${hash.slice(0, 8)}${ext}`;
}
function refer(text, from, to) {
  return text.replaceAll(`"${from}"`, `"${to}"`);
}

// The title screen as the game itself writes it, up to its first pause,
// so that the page shows it before the game has loaded; the game's own
// first write takes its place.
async function firstScreen() {
  const require = createRequire(import.meta.url);
  const createEskerwyn = require(path.resolve(gameJs));
  const { start } = require(path.join(pageDir, 'contract.js'));
  const written = [];
  let shown;
  const done = new Promise((resolve) => { shown = resolve; });
  await start(createEskerwyn, wasm, {
    write: (bytes) => written.push(Buffer.from(bytes)),
    writeError: () => {},
    clear: () => {},
    flow: () => {},
    readLine: async () => new Uint8Array(0),
    waitForKey: () => {
      shown(Buffer.concat(written).toString('utf8'));
      return new Promise(() => {});
    },
  });
  return done;
}
// The download carries no comments and no indentation.  The scripts are
// minified by Debian's terser (node-terser) and the style by its
// clean-css (node-clean-css), which every Debian 12 build finds at the
// same place and version, so that any such build gives the same bytes;
// local names only, so that no unit's name for another changes.
function debianModule(name) {
  try {
    return createRequire(import.meta.url)(`/usr/share/nodejs/${name}`);
  } catch (error) {
    console.error('build-site.mjs: the page is minified with Debian\'s ' +
      `node-${name}, which did not load: ${error.message}`);
    process.exit(1);
  }
}
const { minify } = debianModule('terser');
const CleanCSS = debianModule('clean-css');
const lean = {
  js: async (text) => (await minify(text, {
    compress: true, mangle: true, format: { comments: false } })).code + '\n',
  css: (text) => {
    const { styles, errors } = new CleanCSS({ level: 1 }).minify(text);
    if (errors.length > 0) {
      throw new Error(`page.css: ${errors.join('; ')}`);
    }
    return styles + '\n';
  },
};
const source = (name) => fs.readFileSync(path.join(pageDir, name), 'utf8');

const escapeHtml = (text) => text.replaceAll('&', '&amp;')
  .replaceAll('<', '&lt;').replaceAll('>', '&gt;');

const files = new Map();
const names = new Map();
function add(name, contents) {
  const kept = hashed(name, contents);
  names.set(name, kept);
  files.set(kept, contents);
}
add('icon.svg', iconSvg());
add('icon-192.png', iconPng(192));
add('icon-512.png', iconPng(512));
let manifest = source('manifest.webmanifest');
for (const icon of ['icon.svg', 'icon-192.png', 'icon-512.png']) {
  manifest = refer(manifest, icon, names.get(icon));
}
add('manifest.webmanifest', manifest);
add('page.css', lean.css(source('page.css')));
add('contract.js', await lean.js(source('contract.js')));
// The page's parts, each a classic script of its own in the source, go
// out as one page.js, in this order: each part takes what it needs from
// those before it.
const PAGE_PARTS = ['site.js', 'keys.js', 'resume.js', 'feed.js', 'kept.js',
  'tabs.js', 'notices.js', 'screen.js', 'reveal.js', 'announce.js', 'record.js',
  'input.js', 'calls.js', 'controls.js', 'page.js'];
const unlisted = fs.readdirSync(pageDir).filter((name) => name.endsWith('.js') &&
  !PAGE_PARTS.includes(name) && name !== 'contract.js' && name !== 'sw.js');
if (unlisted.length > 0) {
  throw new Error(`build-site.mjs: no place in page.js for ${unlisted.join(', ')}`);
}
add('page.js', await lean.js(PAGE_PARTS.map(source).join('')));
add('eskerwyn.js', await lean.js(fs.readFileSync(gameJs, 'utf8')));
// The wasm as a file of its own, which a server compresses as it is and
// the worker keeps; and, for a page opened from disk, where nothing can
// be fetched, the same bytes in a script that only such a page loads.
add('eskerwyn.wasm', wasm);
add('eskerwyn-wasm.js',
  `var eskerwynWasm = '${wasm.toString('base64')}';\n`);
const screenTag = /<div id="screen-text">/;
if (!screenTag.test(source('index.html'))) {
  throw new Error('index.html has no <div id="screen-text"> for the title');
}
const title = escapeHtml(await firstScreen());
let index = source('index.html')
  .replaceAll('@VERSION@', version)
  .replace(screenTag, (tag) => tag + title);
for (const [name, kept] of names) {
  index = refer(index, name, kept);
}
files.set('index.html', index);

const hash = crypto.createHash('sha256');
for (const [name, contents] of [...files].sort()) {
  hash.update(name).update('\0').update(contents).update('\0');
}
const build = hash.digest('hex').slice(0, 16);
// The page once, as the site's own address: index.html is the same file;
// the wasm's script is for a page opened from disk, which has no worker.
const offline = names.get('eskerwyn-wasm.js');
const kept = ['./', ...[...files.keys()]
  .filter((f) => f !== 'index.html' && f !== offline).sort()];
files.set('sw.js', await lean.js(source('sw.js')
  .replace('@BUILD@', build)
  .replace('@FILES@', JSON.stringify(kept))));

fs.rmSync(site, { recursive: true, force: true });
fs.mkdirSync(site, { recursive: true });
for (const [name, contents] of files) {
  fs.writeFileSync(path.join(site, name), contents);
}
