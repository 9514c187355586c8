// The saved game lives in the browser: saved on one page, it is there after a reload and in a
// new tab after the first was closed, and loading it brings the game back as on the desktop. A
// full storage fails the save as a full disk does, and a key script from the address never
// touches it.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { canvasPixels, compareFrames, headlessScreenshot, headlessScreenshotOnAFullDisk, openBrowser, runOnKeptDrive,
         scriptQuery, waitForScriptDone } from './browser.mjs';

const seed = 3;
const saveKeys = '<space*5> <right*30> 2 y';
const otherSaveKeys = '<space*5> <down*30> 2 y';  // another position
// Loads, dismisses "GAME LOADED!" and moves once, so the read-out shows the loaded position.
const loadKeys = '<space*5> 1 y <right*2>';

let b, driveC, loaded;
before(async () => {
  b = await openBrowser();
  driveC = mkdtempSync(join(tmpdir(), 'space4-drive-'));
  headlessScreenshot(seed, saveKeys, driveC);
  loaded = headlessScreenshot(seed, loadKeys, driveC);
  assert.notEqual(compareFrames(loaded, headlessScreenshot(seed, loadKeys)).differing, 0, 'the load must show on the screen');
});
after(async () => {
  await b.close();
  rmSync(driveC, { recursive: true, force: true });
});

const keptUrl = () => b.url(new URLSearchParams({ seed: String(seed), bare: '1' }).toString());

function assertShows(pixels, expected, what) {
  const result = compareFrames(pixels, expected);
  assert.equal(result.differing, 0, what + ': ' + JSON.stringify(result.first));
}

// A browser context of its own: its storage starts empty.
async function withFreshContext(work) {
  const context = await b.browser.createIncognitoBrowserContext();
  try {
    await work(await context.newPage());
  } finally {
    await context.close();
  }
}

test('a save survives a reload and a closed tab', async () => {
  const first = await b.browser.newPage();
  await runOnKeptDrive(first, keptUrl(), saveKeys);
  await first.waitForFunction(() => space4Page.persisted > 0, { timeout: 5000 });

  await runOnKeptDrive(first, keptUrl(), loadKeys);  // the same tab, reloaded
  assertShows(await canvasPixels(first), loaded, 'after a reload');
  await first.close();

  const second = await b.browser.newPage();
  await runOnKeptDrive(second, keptUrl(), loadKeys);
  assertShows(await canvasPixels(second), loaded, 'in a new tab');
  await second.close();
});

test('a page that never saved finds no game', async () => {
  await withFreshContext(async (page) => {
    await runOnKeptDrive(page, keptUrl(), loadKeys);
    assertShows(await canvasPixels(page), headlessScreenshot(seed, loadKeys), 'a fresh browser');
  });
});

// Chromium takes an origin's quota when it opens the origin's storage, which it keeps open for a
// moment after the last page lets go of it: a new quota holds once a write made afresh fails.
async function untilQuotaHolds(page, origin) {
  for (;;) {
    await page.goto('about:blank');
    await new Promise((r) => setTimeout(r, 500));
    await page.goto(origin + '/no-such-page');
    const outcome = await page.evaluate(() => new Promise((resolve) => {
      const request = indexedDB.open('quota-probe', 1);
      request.onupgradeneeded = () => request.result.createObjectStore('s');
      request.onsuccess = () => {
        const tx = request.result.transaction(['s'], 'readwrite');
        tx.objectStore('s').put(new Uint8Array(4096), Math.random());
        tx.oncomplete = () => { request.result.close(); resolve('written'); };
        tx.onabort = () => { request.result.close(); resolve(tx.error && tx.error.name); };
      };
      request.onerror = () => resolve(request.error && request.error.name);
    }));
    if (outcome === 'QuotaExceededError') return;
  }
}

test('a save the browser has no room for fails as on a full disk, and the old game is kept', async () => {
  const full = headlessScreenshotOnAFullDisk(seed, otherSaveKeys);
  assert.notEqual(compareFrames(full, headlessScreenshot(seed, otherSaveKeys)).differing, 0,
                  'the failure must show on the screen');
  const own = await openBrowser();  // an origin of its own, in a profile kept on disk
  try {
    const page = await own.browser.newPage();
    const url = own.url(new URLSearchParams({ seed: String(seed), bare: '1' }).toString());
    const origin = new URL(url).origin;
    await runOnKeptDrive(page, url, saveKeys);
    await page.waitForFunction(() => space4Page.persisted > 0, { timeout: 5000 });
    const cdp = await page.target().createCDPSession();
    await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1000 });  // below what it holds
    await untilQuotaHolds(page, origin);
    await runOnKeptDrive(page, url, otherSaveKeys);  // ends only once the save has ended
    assertShows(await canvasPixels(page), full, 'the save on a full storage');
    await runOnKeptDrive(page, url, loadKeys);
    assertShows(await canvasPixels(page), loaded, 'the old game after the failed save');
  } finally {
    await own.close();
  }
});

test('a key script from the address plays on a drive of its own, after ? or #', async () => {
  const otherSave = headlessScreenshot(seed, otherSaveKeys);
  await withFreshContext(async (page) => {
    await runOnKeptDrive(page, keptUrl(), saveKeys);
    for (const url of [b.url(scriptQuery(seed, otherSaveKeys)), keptUrl().replace(/\?.*/, '#' + scriptQuery(seed, otherSaveKeys))]) {
      await page.goto(url);
      await waitForScriptDone(page);
      assertShows(await canvasPixels(page), otherSave, url);  // it saved, as far as it can tell
      const notice = await page.$eval('#notice', (e) => e.textContent);
      assert.match(notice, /drive C: of its own, which is thrown away/);
    }
    await runOnKeptDrive(page, keptUrl(), loadKeys);
    assertShows(await canvasPixels(page), loaded, 'the player\'s game after the scripts');
  });
});

// Earlier builds of the page kept drive C: through the compiler's IDBFS: a game saved by one is
// found by this build.
test('a game an earlier build of the page saved is loaded', async () => {
  const bytes = [...readFileSync(join(driveC, 'vellicor', 'kestrium', 'save.gam'))];
  await withFreshContext(async (page) => {
    await page.goto(new URL(keptUrl()).origin + '/no-such-page');
    await page.evaluate((bytes) => new Promise((resolve, reject) => {
      const request = indexedDB.open('/drive_c', 21);
      request.onupgradeneeded = () => request.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
      request.onsuccess = () => {
        const tx = request.result.transaction(['FILE_DATA'], 'readwrite');
        const store = tx.objectStore('FILE_DATA');
        const timestamp = new Date(2024, 0, 1);
        store.put({ timestamp, mode: 0o40777 }, '/drive_c/vellicor');
        store.put({ timestamp, mode: 0o40777 }, '/drive_c/vellicor/kestrium');
        store.put({ timestamp, mode: 0o100666, contents: Uint8Array.from(bytes) }, '/drive_c/vellicor/kestrium/save.gam');
        tx.oncomplete = () => { request.result.close(); resolve(); };
        tx.onabort = () => reject(tx.error);
      };
      request.onerror = () => reject(request.error);
    }), bytes);
    await runOnKeptDrive(page, keptUrl(), loadKeys);
    assertShows(await canvasPixels(page), loaded, 'the earlier build\'s game');
  });
});
