// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Keeps the site for offline use: every file is cached at install; requests go to the network
// first (so a new build or a new issue file dropped beside the page is seen) and fall back to
// the cache. Both go around the browser's HTTP cache: a server that sends no Cache-Control
// leaves the browser to guess how long a file stays fresh, and its guess (days, for files last
// changed long ago) would fill a new build's cache with the old files, or mix old and new.
const kCache = 'vornakle-@VERSION@';
const kFiles = ['./', 'index.html', 'reader.js', 'mirror.js', 'place.js', 'tools.js', 'sound.js',
  'vornakle.js', 'vornakle.wasm', 'audio.js', 'style.css', 'manifest.webmanifest', 'poster.png',
  'icon-32.png', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png', 'm-vrk00h.dat'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache)
    .then((cache) => cache.addAll(kFiles.map((name) => new Request(name, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n !== kCache).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // no-cache: the server is asked every time (a conditional request, so an unchanged file
  // costs no download).
  event.respondWith(fetch(request, { cache: 'no-cache' }).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(kCache).then((cache) => cache.put(request, copy));
    }
    return response;
  }).catch(() => caches.match(request, { ignoreSearch: true })
    .then((cached) => cached || Response.error())));
});
