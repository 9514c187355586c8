// The saved game lives in the browser: saved on one page, it is there after a reload and in a
// new tab after the first was closed, and loading it brings the game back as on the desktop. A
// full storage fails the save as a full disk does, and a key script from the address never
// touches it.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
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

// Chromium holds to the quota an origin's storage had when the page first opened it, so the quota
// is set before the page first opens its drive: no save fits.
test('a save the browser has no room for fails as on a full disk, and nothing of it is kept', async () => {
  const full = headlessScreenshotOnAFullDisk(seed, saveKeys);
  assert.notEqual(compareFrames(full, headlessScreenshot(seed, saveKeys)).differing, 0,
                  'the failure must show on the screen');
  await withFreshContext(async (page) => {
    const cdp = await page.target().createCDPSession();
    await cdp.send('Storage.overrideQuotaForOrigin', { origin: new URL(keptUrl()).origin, quotaSize: 1000 });
    await runOnKeptDrive(page, keptUrl(), saveKeys);  // ends only once the save has ended
    assertShows(await canvasPixels(page), full, 'the save on a full storage');
    // The drive went back to what the storage holds: no game.
    await runOnKeptDrive(page, keptUrl(), loadKeys);
    assertShows(await canvasPixels(page), headlessScreenshot(seed, loadKeys), 'a load after the failed save');
  });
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
