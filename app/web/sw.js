// Keeps the build in the browser's cache so the game starts with the network off after one
// visit. The file list and the version are filled in at build time; a new build is a new
// cache, and the old one goes once the new one is in place.
const VERSION = "@STACKRISE_SITE_VERSION@";
const FILES = [@STACKRISE_SITE_FILES@];
const CACHE = "stackrise-" + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(["./", ...FILES])).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith("stackrise-") && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

// The build from the cache first (its files change only with the version); anything else
// from the network.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET" || new URL(event.request.url).origin !== location.origin) return;
  event.respondWith(
    caches.open(CACHE).then((c) => c.match(event.request, {ignoreSearch: true}))
      .then((hit) => hit || fetch(event.request)));
});
