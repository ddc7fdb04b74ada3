// Keeps every file of this build, so that the game plays offline after
// one visit; a new build's cache replaces the old one.
'use strict';

const CACHE = 'eskerwyn-@BUILD@';
const FILES = @FILES@;

// On a first visit the browser has just fetched the page and its files,
// and the worker takes them from its HTTP cache, so that each is fetched
// once.  A new build's worker asks afresh: the copies it would find may
// be the old build's.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => {
      const first = !names.some((name) => name.startsWith('eskerwyn-'));
      return caches.open(CACHE).then((cache) => cache.addAll(FILES.map(
        (file) => (first ? new Request(file, { cache: 'force-cache' }) : file))));
    })
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith('eskerwyn-') && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') {
    return;
  }
  // The page is kept once, as the site's address; index.html is it too.
  const url = new URL(event.request.url);
  const page = url.origin === location.origin &&
    url.pathname === new URL('index.html', registration.scope).pathname;
  const wanted = page ? new URL('./', registration.scope).href : event.request;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(wanted, { ignoreSearch: true }))
    .then((kept) => kept || fetch(event.request)));
});
