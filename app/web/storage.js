// The saved data folder, kept in the browser's IndexedDB. The game writes its files to the
// page's memory file system; whatever changed goes to IndexedDB at the end of the task that
// changed it, in a transaction of its own, so a write is stored a few milliseconds after it
// is made and nothing waits for the page to be hidden or closed (a sync started then is
// often cut off). A transaction still in flight when the page goes may be dropped, so the
// files that hold the player's progress are also copied at once into localStorage, which the
// browser hands to the next page even then; the next start takes whichever copy is newer.
// IndexedDB holds the files as emscripten's IDBFS lays them out, so saves of any build load.
Module.stackriseStorage = (() => {
  const kStore = "FILE_DATA";             // IDBFS's object store
  const kMirror = "stackrise-mirror:";    // + the file's path, in localStorage
  let dir = null;          // null: nothing is stored (not opened yet, or storage unreadable)
  let db = null;
  let mirrored = new Set();              // file names (in dir) copied to localStorage too
  const kept = new Map();                // path -> the bytes last handed to IndexedDB
  const mirrorSeq = new Map();           // path -> the write its localStorage copy holds
  let seq = 0;                           // numbers every write, over page loads
  let queued = false;
  const warned = new Set();

  const warnOnce = (what, message) => {
    if (warned.has(what)) return;
    warned.add(what);
    console.warn("stackrise: " + message);
  };
  const counted = () => { Module.stackriseSyncs = (Module.stackriseSyncs || 0) + 1; };
  const isMirrored = (path) => mirrored.has(path.slice(dir.length + 1));

  const toBase64 = (bytes) => {
    let s = "";
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  };
  const fromBase64 = (text) => {
    const s = atob(text);
    const bytes = new Uint8Array(s.length);
    for (let i = 0; i < s.length; ++i) bytes[i] = s.charCodeAt(i);
    return bytes;
  };
  const same = (a, b) => {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  };

  // Every file and folder under dir: path -> {mode, time, bytes (files only, not copied)}.
  const walk = () => {
    const out = new Map();
    const check = [dir];
    while (check.length) {
      const at = check.pop();
      FS.readdir(at).forEach((name) => {
        if (name === "." || name === "..") return;
        const path = at + "/" + name;
        const stat = FS.stat(path);
        if (FS.isDir(stat.mode)) {
          check.push(path);
          out.set(path, {mode: stat.mode, time: stat.mtime, bytes: null});
        } else if (FS.isFile(stat.mode)) {
          out.set(path, {mode: stat.mode, time: stat.mtime, bytes: MEMFS.getFileDataAsTypedArray(FS.lookupPath(path).node)});
        }
      });
    }
    return out;
  };

  // Sends what changed since the last call: the mirror first (synchronous), then IndexedDB.
  const flush = () => {
    queued = false;
    if (dir === null) return;
    const now = walk();
    const changed = [];
    const removed = [];
    now.forEach((f, path) => {
      const old = kept.get(path);
      if (old === undefined || (f.bytes === null ? old !== null : old === null || !same(old, f.bytes))) changed.push(path);
    });
    kept.forEach((_, path) => { if (!now.has(path)) removed.push(path); });
    if (!changed.length && !removed.length) { counted(); return; }
    const mine = ++seq;

    [...changed, ...removed].forEach((path) => {
      if (!isMirrored(path)) return;
      const f = now.get(path);
      const copy = f ? {seq: mine, mode: f.mode, time: f.time.getTime(), data: f.bytes === null ? null : toBase64(f.bytes)}
                     : {seq: mine, gone: true};
      try {
        localStorage.setItem(kMirror + path, JSON.stringify(copy));
        mirrorSeq.set(path, mine);
      } catch (e) {
        warnOnce("mirror", "the game's progress cannot be copied to this browser's localStorage (" + e +
                 "); a reload right after a move may lose it");
      }
    });

    const sent = new Map();
    changed.forEach((path) => {
      const f = now.get(path);
      sent.set(path, f.bytes === null ? null : f.bytes.slice());
      kept.set(path, sent.get(path));
    });
    removed.forEach((path) => kept.delete(path));
    const failed = (why) => {
      warnOnce("store", "the game could not be saved to this browser's storage: " + why);
      // Sent again with the next change.
      sent.forEach((bytes, path) => { if (kept.get(path) === bytes) kept.delete(path); });
    };
    try {
      // Relaxed: committed once the browser has it, which a killed browser keeps; only an
      // operating system's crash may lose the last one (as the desktop's store).
      const tx = db.transaction([kStore], "readwrite", {durability: "relaxed"});
      const store = tx.objectStore(kStore);
      sent.forEach((bytes, path) => {
        const f = now.get(path);
        const entry = {timestamp: f.time, mode: f.mode, stackriseSeq: mine};
        if (bytes !== null) entry.contents = bytes;
        store.put(entry, path);
      });
      removed.forEach((path) => store.delete(path));
      tx.oncomplete = () => {
        counted();
        // IndexedDB has this write now; a copy of a later one stays.
        mirrorSeq.forEach((s, path) => {
          if (s !== mine) return;
          mirrorSeq.delete(path);
          try { localStorage.removeItem(kMirror + path); } catch (e) { /* kept until the next start */ }
        });
      };
      tx.onabort = () => failed(tx.error);
      if (tx.commit) tx.commit();
    } catch (e) {
      failed(e);
    }
  };

  // IndexedDB's entries with the mirror's newer copies over them, into the memory file system.
  const restore = (entries) => {
    const prefix = kMirror + dir + "/";
    const gone = [];
    const keys = [];
    for (let i = 0; i < localStorage.length; ++i) keys.push(localStorage.key(i));
    keys.forEach((key) => {
      if (!key || !key.startsWith(prefix)) return;
      const path = key.slice(kMirror.length);
      let copy;
      try {
        copy = JSON.parse(localStorage.getItem(key));
        if (!copy || !Number.isInteger(copy.seq) || (!copy.gone && (!Number.isInteger(copy.mode) || typeof copy.time !== "number")))
          throw new Error("not a copy of a file");
        if (copy.data !== undefined && copy.data !== null) copy.bytes = fromBase64(copy.data);
      } catch (e) {
        console.warn("stackrise: localStorage entry \"" + key + "\" is not a readable copy (" + e + "); ignored it");
        return;
      }
      seq = Math.max(seq, copy.seq);
      const stored = entries.get(path);
      if (stored && (stored.stackriseSeq || 0) >= copy.seq) {
        // IndexedDB took this write or a later one (the copy's removal did not last).
        localStorage.removeItem(key);
        return;
      }
      mirrorSeq.set(path, copy.seq);
      if (copy.gone) {
        // Still in IndexedDB: the flush below takes it out.
        if (stored) gone.push(path);
        entries.delete(path);
      } else {
        entries.set(path, {timestamp: new Date(copy.time), mode: copy.mode, contents: copy.bytes, fromMirror: true});
      }
    });
    let behind = false;
    [...entries.keys()].sort().forEach((path) => {
      const e = entries.get(path);
      seq = Math.max(seq, e.stackriseSeq || 0);
      if (FS.isDir(e.mode)) FS.mkdirTree(path, e.mode);
      else FS.writeFile(path, e.contents);
      FS.chmod(path, e.mode);
      FS.utime(path, e.timestamp.getTime(), e.timestamp.getTime());
      if (e.fromMirror) behind = true;
      else kept.set(path, FS.isDir(e.mode) ? null : e.contents);
    });
    gone.forEach((path) => kept.set(path, null));
    return behind || gone.length > 0;
  };

  return {
    // Reads the folder back, then calls start (also when storage cannot be used: the game then
    // runs without saving rather than overwrite what it could not read).
    open(path, mirroredFiles, start) {
      FS.mkdirTree(path);
      mirrored = new Set(mirroredFiles);
      const unusable = (why) => {
        console.warn("stackrise: this browser's storage cannot be read (" + why + "); the game runs without saving");
        start();
      };
      IDBFS.getDB(path, (err, database) => {
        if (err) return unusable(err);
        const entries = new Map();
        let tx;
        try {
          tx = database.transaction([kStore], "readonly");
          tx.objectStore(kStore).openCursor().onsuccess = (e) => {
            const cursor = e.target.result;
            if (!cursor) return;
            entries.set(cursor.key, cursor.value);
            cursor.continue();
          };
        } catch (e) {
          return unusable(e);
        }
        tx.onabort = () => unusable(tx.error);
        tx.oncomplete = () => {
          let behind;
          dir = path;
          try {
            behind = restore(entries);
          } catch (e) {
            dir = null;
            return unusable(e);
          }
          db = database;
          // What only the mirror had goes to IndexedDB now.
          if (behind) flush();
          start();
        };
      });
    },
    // A file of the folder changed: stored at the end of this task, with every other change
    // the task makes.
    changed() {
      if (queued || dir === null) return;
      queued = true;
      queueMicrotask(flush);
    },
    flush,
  };
})();
// The game's files written by anything but the store (its services) go when the page does.
addEventListener("visibilitychange", () => { if (document.visibilityState === "hidden") Module.stackriseStorage.flush(); });
addEventListener("pagehide", () => Module.stackriseStorage.flush());
