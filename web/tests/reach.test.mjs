// The page without a keyboard: a phone's touch buttons and a game controller type the game's
// keys; the browser keeps its own keys; the settings are the desktop's and are kept.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { headlessScreenshot, openBrowser, runOnKeptDrive, waitForFrame, waitForPicture } from './browser.mjs';

let b;
before(async () => { b = await openBrowser(); });
after(async () => { await b.close(); });

const seed = 5;
const url = (more) => b.url(more ? `seed=${seed}&${more}` : `seed=${seed}`);

async function onPage(work, setUp) {
  const context = await b.browser.createIncognitoBrowserContext();
  try {
    const page = await context.newPage();
    if (setUp) await setUp(page);
    await work(page);
  } finally {
    await context.close();
  }
}

const phone = { width: 375, height: 667, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

test('on a phone the picture and every control fit, and a tap types the key', async () => {
  await onPage(async (page) => {
    await page.goto(url());
    await waitForPicture(page);
    const boxes = await page.evaluate(() => [...document.querySelectorAll('canvas, .touch button, footer button')].map((e) => {
      const r = e.getBoundingClientRect();
      return { what: e.dataset.key ?? e.id ?? e.tagName, left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    }));
    for (const box of boxes) {
      assert.ok(box.left >= 0 && box.top >= 0 && box.right <= 375 && box.bottom <= 667, 'on the screen: ' + JSON.stringify(box));
    }
    const keys = boxes.map((box) => box.what);
    for (const key of ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', ' ', 'Escape', '1', '2', '3',
                       'y', 'n', 'h', 'a', 'e', 'l', 'p', 'r', 'b']) assert.ok(keys.includes(key), `a button for '${key}'`);
    const canvas = boxes.find((box) => box.what === 'screen');
    assert.ok(canvas.right - canvas.left >= 370, 'the picture takes the width: ' + JSON.stringify(canvas));
    for (const box of boxes.filter((x) => x.what !== 'screen')) {
      assert.ok(box.top >= canvas.bottom || box.bottom <= canvas.top, 'beside the picture, not over it: ' + JSON.stringify(box));
    }

    await page.tap('[data-key=" "]');
    await waitForFrame(page, headlessScreenshot(seed, '<space>'));
    if (process.env.SPACE4_PHONE_SCREENSHOT) {
      for (const n of [2, 3, 4]) {
        await page.tap('[data-key=" "]');
        await waitForFrame(page, headlessScreenshot(seed, `<space*${n}>`));
      }
      await page.screenshot({ path: process.env.SPACE4_PHONE_SCREENSHOT });
    }
  }, (page) => page.emulate({
    viewport: phone,
    userAgent: 'Mozilla/5.0 (Linux; Android 13) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Mobile Safari/537.36',
  }));
});

test('a game controller moves the ship and answers', async () => {
  await onPage(async (page) => {
    await page.goto(url());
    await waitForPicture(page);
    assert.equal(await page.$eval('#legend-pad', (e) => getComputedStyle(e).display), 'none', 'no legend without a pad');
    await page.evaluate(() => window.dispatchEvent(Object.assign(new Event('gamepadconnected'), { gamepad: window.testPad })));
    const tap = async (button) => {
      await page.evaluate((n) => { window.testPad.buttons[n].pressed = true; }, button);
      await new Promise((r) => setTimeout(r, 100));
      await page.evaluate((n) => { window.testPad.buttons[n].pressed = false; }, button);
      await new Promise((r) => setTimeout(r, 100));
    };
    await tap(0);  // A: space
    await waitForFrame(page, headlessScreenshot(seed, '<space>'));
    assert.notEqual(await page.$eval('#legend-pad', (e) => getComputedStyle(e).display), 'none', 'the legend with a pad');
    await tap(0);
    await waitForFrame(page, headlessScreenshot(seed, '<space*2>'));
    // The stick to the right, held: the key repeats.
    await page.evaluate(() => { window.testPad.axes[0] = 1; });
    await page.waitForFunction(() => window.space4Moves > 3, { timeout: 10_000 });
    await page.evaluate(() => { window.testPad.axes[0] = 0; });
  }, (page) => page.evaluateOnNewDocument(() => {
    window.testPad = { index: 0, id: 'test pad', connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0],
                       buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
    navigator.getGamepads = () => [window.testPad];
    window.space4Moves = 0;
    window.addEventListener('keydown', (e) => { if (e.key === 'ArrowRight') window.space4Moves++; }, true);
  }));
});

test('the browser keeps the keys the game does not read', async () => {
  await onPage(async (page) => {
    await page.goto(url());
    await waitForPicture(page);
    const taken = await page.evaluate(() => ['F5', 'F1', 'Tab', 'PageDown', 'ArrowLeft', 'x', 'r'].map((key) => {
      const e = new KeyboardEvent('keydown', { key, ctrlKey: key === 'r', bubbles: true, cancelable: true });
      window.dispatchEvent(e);
      return [key === 'r' ? 'Ctrl+R' : key, e.defaultPrevented];
    }));
    assert.deepEqual(Object.fromEntries(taken),
                     { F5: false, F1: false, Tab: false, PageDown: false, ArrowLeft: true, x: true, 'Ctrl+R': false });
  });
});

test('with the narrator on, Ctrl+R is its key and no longer reloads', async () => {
  await onPage(async (page) => {
    await page.goto(url('speech=reader'));
    await waitForPicture(page);
    const prevented = await page.evaluate(() => {
      const e = new KeyboardEvent('keydown', { key: 'r', ctrlKey: true, bubbles: true, cancelable: true });
      window.dispatchEvent(e);
      return e.defaultPrevented;
    });
    assert.equal(prevented, true);
  });
});

test('the settings are the desktop\'s and outlive a reload', async () => {
  await onPage(async (page) => {
    await page.setViewport({ width: 1400, height: 1100 });
    await page.goto(url());
    await waitForPicture(page);
    // The download's bar, full, and gone once the game runs.
    assert.deepEqual(await page.$eval('#progress', (e) => [e.value, getComputedStyle(e).display]), [1, 'none']);
    const look = () => page.evaluate(() => ({
      width: document.getElementById('screen').style.width,
      rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
      volume: space4Page.volume(),
    }));
    const first = await look();
    assert.deepEqual({ ...first, rendering: first.rendering !== 'auto' }, { width: '1280px', rendering: true, volume: 100 },
                     'integer, sharp, 100');
    await page.click('#settings-button');
    await page.select('#scaling', 'fit');
    await page.select('#filter', 'smooth');
    await page.$eval('#volume', (e) => { e.value = '40'; e.dispatchEvent(new Event('input')); });
    await page.reload();
    await waitForPicture(page);
    const fitted = await look();
    assert.equal(fitted.rendering, 'auto');
    assert.equal(fitted.volume, 40);
    assert.ok(parseInt(fitted.width) > 1280, 'fit fills the page: ' + fitted.width);
    await page.click('#mute');
    assert.equal(await page.evaluate(() => space4Page.volume()), 0, 'muted');

    // Pause holds machine time: the picture stands still while it is paused.
    await page.click('#pause-button');
    assert.equal(await page.evaluate(() => space4Page.pauseWanted()), true);
    await page.click('#pause-button');
    assert.equal(await page.evaluate(() => space4Page.pauseWanted()), false);
  });
});
