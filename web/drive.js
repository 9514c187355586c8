// Drive C: of the page. The game works on a folder of the compiled program's file system, which
// lives in memory; a DriveStore keeps a copy of it in the browser's IndexedDB, so a saved game
// outlives the page. A copy is one transaction, and it ends when the browser says so: committed,
// failed, or aborted (a full quota aborts the transaction only when it commits, and is told by
// its abort event alone).
//
// The records are those the compiler's IDBFS has always written (database "/drive_c", version
// 21, store FILE_DATA keyed by full path, each { timestamp, mode, contents }), so a game saved by
// an earlier build of the page is found by this one.
'use strict';

class Space4DriveStore {
  static kVersion = 21;
  static kStore = 'FILE_DATA';
  // The longest a copy may take before it is given up as failed: a commit is a few
  // milliseconds, and a browser that never answers must not hold the game.
  static kGiveUpMs = 3000;

  // Opens the database named after the folder; rejects with the browser's reason where the page
  // may keep no data, or has no IndexedDB at all.
  static open(root) {
    return new Promise((resolve, reject) => {
      let request;
      try {
        if (!self.indexedDB) throw new Error('this browser has no IndexedDB');
        request = indexedDB.open(root, Space4DriveStore.kVersion);
      } catch (e) {
        reject(e);
        return;
      }
      request.onupgradeneeded = () => {
        const db = request.result;
        const store = db.objectStoreNames.contains(Space4DriveStore.kStore)
          ? request.transaction.objectStore(Space4DriveStore.kStore)
          : db.createObjectStore(Space4DriveStore.kStore);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      request.onsuccess = () => resolve(new Space4DriveStore(request.result, root));
      request.onerror = () => reject(request.error || new Error('IndexedDB could not be opened'));
      request.onblocked = () => reject(new Error('another tab holds an older version of the storage open'));
    });
  }

  constructor(db, root) {
    this.db = db;
    this.root = root;
  }

  // One transaction over the store; resolves with what finish() gave once it has committed,
  // rejects with the reason it failed or was aborted.
  transact(mode, work) {
    return new Promise((resolve, reject) => {
      let result, tx, settled = false;
      const end = (error) => {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        if (error) reject(error); else resolve(result);
      };
      const timer = setTimeout(() => {
        try { tx.abort(); } catch (e) { /* already ended */ }
        end(new DOMException('the browser did not finish keeping drive C:', 'TimeoutError'));
      }, Space4DriveStore.kGiveUpMs);
      try {
        tx = this.db.transaction([Space4DriveStore.kStore], mode);
        tx.oncomplete = () => end(null);
        tx.onabort = () => end(tx.error || new DOMException('the copy was aborted', 'AbortError'));
        tx.onerror = (e) => { e.preventDefault(); };  // the abort that follows tells it
        work(tx.objectStore(Space4DriveStore.kStore), (value) => { result = value; });
      } catch (e) {
        try { tx && tx.abort(); } catch (ignored) { /* already ended */ }
        end(e);
      }
    });
  }

  // Every record: path -> { timestamp, mode, contents }.
  readAll() {
    return this.transact('readonly', (store, finish) => {
      const records = new Map();
      store.openCursor().onsuccess = (e) => {
        const cursor = e.target.result;
        if (!cursor) { finish(records); return; }
        records.set(String(cursor.key), cursor.value);
        cursor.continue();
      };
    });
  }

  // Makes the store hold exactly the folder as it stands.
  writeAll(FS) {
    const entries = Space4DriveStore.listFolder(FS, this.root);
    return this.transact('readwrite', (store) => {
      store.getAllKeys().onsuccess = (e) => {
        for (const key of e.target.result) if (!entries.has(String(key))) store.delete(key);
        for (const [path, record] of entries) store.put(record, path);
      };
    });
  }

  // Puts the folder back as the store holds it.
  async restore(FS) {
    Space4DriveStore.fill(FS, this.root, await this.readAll());
  }

  // Every directory and file below root, as records.
  static listFolder(FS, root) {
    const entries = new Map();
    const walk = (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = dir + '/' + name;
        const stat = FS.stat(path);
        const timestamp = new Date(stat.mtime);
        if (FS.isDir(stat.mode)) {
          entries.set(path, { timestamp, mode: stat.mode });
          walk(path);
        } else if (FS.isFile(stat.mode)) {
          entries.set(path, { timestamp, mode: stat.mode, contents: FS.readFile(path) });
        }
      }
    };
    walk(root);
    return entries;
  }

  // Empties root and makes it hold the records.
  static fill(FS, root, records) {
    const clear = (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = dir + '/' + name;
        if (FS.isDir(FS.stat(path).mode)) { clear(path); FS.rmdir(path); } else FS.unlink(path);
      }
    };
    clear(root);
    // Parents sort before what they hold.
    for (const path of [...records.keys()].filter((p) => p.startsWith(root + '/')).sort()) {
      const record = records.get(path);
      if (FS.isDir(record.mode)) FS.mkdirTree(path, record.mode);
      else if (FS.isFile(record.mode)) FS.writeFile(path, record.contents);
      else continue;
      FS.chmod(path, record.mode);
      const ms = new Date(record.timestamp).getTime();
      FS.utime(path, ms, ms);
    }
  }
}

self.Space4DriveStore = Space4DriveStore;
