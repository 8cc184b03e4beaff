// Keeps the game playable offline: the page's files are stored at installation and served from the store
// first. The build writes the version below from its files' contents, so a new build is a new store and
// the old one goes when it takes over.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const STORE = 'sandbox-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(STORE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('sandbox-') && k !== STORE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const url = new URL(event.request.url);
  if (url.origin !== self.location.origin) return;
  event.respondWith(
    caches.open(STORE).then((cache) =>
      cache.match(event.request, {ignoreSearch: true}).then((hit) => hit || fetch(event.request))));
});
