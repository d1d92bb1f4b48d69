// The site's offline copy. Every file is fetched into the cache when the worker installs (on the
// first visit); from then on each request goes to the network first, so a new build shows at once,
// and the copy kept from the last visit answers when the network cannot.
'use strict';
const CACHE = 'ringduel';
const FILES = ['./', 'ringduel.js', 'ringduel.wasm', 'ringduel.deferred.wasm', 'ringduel-data.js', 'ringduel.data',
               'manifest.webmanifest', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png'];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', event => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  // One copy per file: "?bot=perfect" and the bare address share the page's.
  const key = url.origin + url.pathname;
  event.respondWith(fetch(event.request).then(response => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then(cache => cache.put(key, copy));
    }
    return response;
  }, () => caches.match(key).then(kept => kept || Response.error())));
});
