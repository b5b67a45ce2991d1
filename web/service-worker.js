// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Keeps the site for offline use: every file is cached at install; requests go to the network
// first (so a new issue file dropped beside the page is seen) and fall back to the cache.
const kCache = 'vornakle-@VERSION@';
const kFiles = ['./', 'index.html', 'reader.js', 'vornakle.js', 'vornakle.wasm', 'audio.js',
  'style.css', 'manifest.webmanifest', 'icon.png', 'm-vrk00h.dat'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles))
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
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(kCache).then((cache) => cache.put(request, copy));
    }
    return response;
  }).catch(() => caches.match(request, { ignoreSearch: true })
    .then((cached) => cached || Response.error())));
});
