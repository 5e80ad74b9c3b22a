// The saved data folder on the browser's IndexedDB. The game writes to the in-memory file
// system; a write reaches IndexedDB only when the folder is synced: shortly after every
// preference write (the game schedules it), when the page is hidden and when it goes away.
Module.stackriseStorage = (() => {
  const kDelayMs = 50;  // a write reaches storage within this plus one IndexedDB commit
  let dir = null;       // null: nothing is synced (not opened yet, or storage unreadable)
  let timer = null;
  let running = false;
  let again = false;
  const syncNow = () => {
    if (timer !== null) { clearTimeout(timer); timer = null; }
    if (dir === null) return;
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, (err) => {
      running = false;
      if (err) console.warn("stackrise: the game could not be saved to this browser's storage: " + err);
      else Module.stackriseSyncs = (Module.stackriseSyncs || 0) + 1;
      if (again) { again = false; syncNow(); }
    });
  };
  return {
    open(path, start) {
      FS.mkdirTree(path);
      FS.mount(IDBFS, {}, path);
      FS.syncfs(true, (err) => {
        // What could not be read back must not be overwritten by a fresh game's values.
        if (err) console.warn("stackrise: this browser's storage cannot be read (" + err + "); the game runs without saving");
        else dir = path;
        start();
      });
    },
    schedule() { if (timer === null && dir !== null) timer = setTimeout(syncNow, kDelayMs); },
    syncNow,
  };
})();
addEventListener("visibilitychange", () => { if (document.visibilityState === "hidden") Module.stackriseStorage.syncNow(); });
addEventListener("pagehide", () => Module.stackriseStorage.syncNow());
