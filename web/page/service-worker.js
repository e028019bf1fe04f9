// Keeps the page's own files, so that it opens again without a server.
'use strict';
const kCache = 'brassfinch-@BRASSFINCH_VERSION@';
const kFiles = ['./', 'index.html', 'page.css', 'page.js', 'worker.js',
                'brassfinch.js', 'brassfinch.wasm', 'icon.svg'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
      names.filter((name) => name !== kCache).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

// The page's files from its server while it answers, each kept for the
// next time; from the cache once it does not. The page asks for nothing
// after it has loaded, so this is only ever the page loading.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(fetch(event.request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(kCache).then((cache) => cache.put(event.request, copy));
    }
    return response;
  }, () => caches.match(event.request, {ignoreSearch: true})
                .then((hit) => hit || Response.error())));
});
