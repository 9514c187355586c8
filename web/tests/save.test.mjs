// The saved game lives in the browser: saved on one page, it is there after a reload and in a
// new tab after the first was closed, and loading it brings the game back as on the desktop.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { canvasPixels, compareFrames, headlessScreenshot, headlessScreenshotOnAFullDisk, openBrowser, scriptQuery,
         waitForScriptDone } from './browser.mjs';

const seed = 3;
const saveKeys = '<space*5> <right*30> 2 y';
// Loads, dismisses "GAME LOADED!" and moves once, so the read-out shows the loaded position.
const loadKeys = '<space*5> 1 y <right*2>';

let b, driveC;
before(async () => {
  b = await openBrowser();
  driveC = mkdtempSync(join(tmpdir(), 'space4-drive-'));
});
after(async () => {
  await b.close();
  rmSync(driveC, { recursive: true, force: true });
});

async function runScript(page, keys) {
  await page.goto(b.url(scriptQuery(seed, keys)));
  await waitForScriptDone(page);
}

test('a save survives a reload and a closed tab', async () => {
  headlessScreenshot(seed, saveKeys, driveC);
  const loaded = headlessScreenshot(seed, loadKeys, driveC);
  const fresh = headlessScreenshot(seed, loadKeys);
  assert.notEqual(compareFrames(loaded, fresh).differing, 0, 'the load must show on the screen');

  const first = await b.browser.newPage();
  await runScript(first, saveKeys);
  await first.waitForFunction(() => space4Page.persisted > 0, { timeout: 5000 });

  await runScript(first, loadKeys);  // the same tab, reloaded
  let result = compareFrames(await canvasPixels(first), loaded);
  assert.equal(result.differing, 0, 'after a reload: ' + JSON.stringify(result.first));
  await first.close();

  const second = await b.browser.newPage();
  await runScript(second, loadKeys);
  result = compareFrames(await canvasPixels(second), loaded);
  assert.equal(result.differing, 0, 'in a new tab: ' + JSON.stringify(result.first));
  await second.close();
});

test('a page that never saved finds no game', async () => {
  const context = await b.browser.createIncognitoBrowserContext();
  try {
    const page = await context.newPage();
    await runScript(page, loadKeys);
    const result = compareFrames(await canvasPixels(page), headlessScreenshot(seed, loadKeys));
    assert.equal(result.differing, 0, JSON.stringify(result.first));
  } finally {
    await context.close();
  }
});

test('a save the browser has no room for is told as on a full disk', async () => {
  const expected = headlessScreenshotOnAFullDisk(seed, saveKeys);
  assert.notEqual(compareFrames(expected, headlessScreenshot(seed, saveKeys)).differing, 0,
                  'the failure must show on the screen');
  const context = await b.browser.createIncognitoBrowserContext();
  try {
    const page = await context.newPage();
    await page.evaluateOnNewDocument(() => {
      IDBObjectStore.prototype.put = function () {
        throw new DOMException('no room left for the page', 'QuotaExceededError');
      };
    });
    await runScript(page, saveKeys);
    const result = compareFrames(await canvasPixels(page), expected);
    assert.equal(result.differing, 0, JSON.stringify(result.first));
  } finally {
    await context.close();
  }
});
