// Browsers that keep nothing, or lack what the game needs, are told so in a sentence, and the
// game runs where it can; a saved game goes out to a file and comes back from one.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { canvasPixels, compareFrames, headlessScreenshot, openBrowser, runOnKeptDrive, waitForPicture } from './browser.mjs';

const seed = 3;
const saveKeys = '<space*5> <right*30> 2 y';
const loadKeys = '<space*5> 1 y <right*2>';

let b, scratch;
before(async () => {
  b = await openBrowser();
  scratch = mkdtempSync(join(tmpdir(), 'space4-storage-'));
});
after(async () => {
  await b.close();
  rmSync(scratch, { recursive: true, force: true });
});

const keptUrl = (browser = b) => browser.url(`seed=${seed}&bare=1`);
const notice = (page) => page.$eval('#notice', (e) => e.textContent);

async function inFreshContext(work) {
  const context = await b.browser.createIncognitoBrowserContext();
  try {
    await work(await context.newPage());
  } finally {
    await context.close();
  }
}

// A profile whose content settings block every site's data, as a player may set it.
test('a browser that blocks site data says so, and the game plays on a drive that is not kept', async () => {
  const profile = join(scratch, 'blocking');
  mkdirSync(join(profile, 'Default'), { recursive: true });
  writeFileSync(join(profile, 'Default', 'Preferences'),
                JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
  const blocking = await openBrowser({ userDataDir: profile });
  try {
    const page = await blocking.browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await runOnKeptDrive(page, keptUrl(blocking), saveKeys);
    assert.deepEqual(errors, []);
    assert.match(await notice(page), /keeps no data for this page.*drive C: lasts only while the page is open/);
    // The save counted on the drive in memory, as the headless host's would.
    assert.equal(compareFrames(await canvasPixels(page), headlessScreenshot(seed, saveKeys)).differing, 0);
  } finally {
    await blocking.close();
  }
});

test('without IndexedDB, or with one that fails when used, the game says why and plays on', async () => {
  await inFreshContext(async (page) => {
    await page.evaluateOnNewDocument(() => { Object.defineProperty(window, 'indexedDB', { value: undefined }); });
    await page.goto(keptUrl());
    await waitForPicture(page);
    assert.match(await notice(page), /this browser has no IndexedDB.*lasts only while the page is open/);
  });
  await inFreshContext(async (page) => {
    // Opened and read, then every write fails.
    await page.evaluateOnNewDocument(() => {
      const transaction = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function (names, mode) {
        if (mode === 'readwrite') throw new TypeError('the storage went away');
        return transaction.call(this, names, mode);
      };
    });
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await runOnKeptDrive(page, keptUrl(), saveKeys);  // the save ends
    assert.deepEqual(errors, []);
    const saved = headlessScreenshot(seed, saveKeys);
    assert.notEqual(compareFrames(await canvasPixels(page), saved).differing, 0, 'not told as saved');
  });
});

test('without WebAssembly the page says so', async () => {
  await inFreshContext(async (page) => {
    await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
    await page.goto(b.url(`seed=${seed}`));
    await page.waitForFunction(() => document.getElementById('notice').textContent !== '', { timeout: 10_000 });
    assert.match(await notice(page), /runs no WebAssembly/);
    assert.equal(await page.$eval('#notice', (e) => e.offsetHeight > 0), true, 'shown');
  });
});

test('a saved game goes out as a file and comes back in; a bad file changes nothing', async () => {
  const downloads = join(scratch, 'downloads');
  mkdirSync(downloads);
  const driveC = join(scratch, 'drive_c');
  headlessScreenshot(seed, saveKeys, driveC);
  const loaded = headlessScreenshot(seed, loadKeys, driveC);
  const nativeSave = join(driveC, 'vellicor', 'kestrium', 'save.gam');

  await inFreshContext(async (page) => {
    await page.goto(b.url(`seed=${seed}`));
    await waitForPicture(page);
    await page.click('#export');
    assert.match(await page.$eval('#message', (e) => e.textContent), /no saved game to export/);

    // In: the desktop's saved game.
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#import')]);
    await chooser.accept([nativeSave]);
    await page.waitForFunction(() => /on drive C: now/.test(document.getElementById('message').textContent), { timeout: 10_000 });

    // Refused, each with its reason: a file of zeros, an empty one.
    const zeros = join(scratch, 'zeros.gam'), empty = join(scratch, 'empty.gam');
    writeFileSync(zeros, Buffer.alloc(1538));
    writeFileSync(empty, Buffer.alloc(0));
    for (const bad of [zeros, empty]) {
      const [c] = await Promise.all([page.waitForFileChooser(), page.click('#import')]);
      await c.accept([bad]);
      await page.waitForFunction(() => /is not a saved game: it holds no game/.test(document.getElementById('message').textContent),
                                 { timeout: 10_000 });
    }

    // Out again: the same bytes.
    const cdp = await page.target().createCDPSession();
    await cdp.send('Page.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.click('#export');
    const deadline = Date.now() + 10_000;
    while (!readdirSync(downloads).includes('SAVE.GAM') && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100));
    assert.deepEqual(readFileSync(join(downloads, 'SAVE.GAM')), readFileSync(nativeSave));

    // Kept: a reload loads it.
    await runOnKeptDrive(page, keptUrl(), loadKeys);
    assert.equal(compareFrames(await canvasPixels(page), loaded).differing, 0, 'the imported game loads');
  });
});
