// The page's service worker: it keeps the page's files, so a visitor who
// played the intro once can play it again without a network. The build
// stamps VERSION with a hash of the files; a new build is a new cache, taken
// whole at install. The new worker waits until no tab of the page is open
// (a tab may still fetch its worklet at the gesture), and the old cache goes
// when it takes over: a page never mixes two builds.
'use strict';

const VERSION = '@VERSION@';
const CACHE = `vexil-${VERSION}`;
const FILES = ['./', 'index.html', 'vexil-page.js', 'vexil-worker.js', 'vexil.js', 'vexil.wasm', 'music-worklet.js',
  'music.wasm', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

// The files were just loaded: asked again with their dates, the server
// answers 304 and nothing is sent twice, yet a file changed since is fetched.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('vexil-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));  // the first visit too, which no worker served
});

// The page's own files from the cache (the address query is the intro's
// command line, not another file); anything else, and a HEAD that asks
// after a missing file's status, from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((cached) => cached || fetch(request)));
});
