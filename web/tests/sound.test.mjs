// Sound starts with the player's first key, as browsers require, and the theme is heard.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser } from './browser.mjs';

let b;
before(async () => { b = await openBrowser(); });
after(async () => { await b.close(); });

const titleShown = () => {
  const d = space4Page.pixels();
  for (let i = 0; i < d.length; i += 4) if (d[i] | d[i + 1] | d[i + 2]) return true;
  return false;
};

// The theme after the first key, through shared memory on an isolated page and through
// messages on a page served without the isolation headers.
async function themeAfterFirstKey(browser, isolated, worklet = true) {
  const page = await browser.browser.newPage();
  try {
    await page.goto(browser.url('seed=1'));
    await page.waitForFunction(titleShown, { timeout: 20_000 });
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await page.evaluate(() => space4Page.audio.context), null, 'no audio before a key');

    await page.keyboard.press('Space');  // on to the instructions; the theme plays on
    // Half a second of output after the queue first filled.
    await page.waitForFunction(() => (space4Page.audio.total || 0) > 25_000, { timeout: 10_000 });
    const heard = await page.evaluate(() => space4Page.audio.latest);
    assert.ok(heard.peak > 0.01, 'the theme is heard: ' + JSON.stringify(heard));
    assert.equal(await page.evaluate(() => space4Page.audio.ring !== null), isolated, 'shared memory where isolated');
    assert.equal(await page.evaluate(() => space4Page.audio.queue === null), worklet, 'the output on this thread without a worklet');
  } finally {
    await page.close();
  }
}

test('silent until a key, then the theme plays', async () => {
  await themeAfterFirstKey(b, true);
});

test('the theme plays on a page that is not cross-origin isolated', async () => {
  const plain = await openBrowser({ isolated: false });
  try {
    await themeAfterFirstKey(plain, false);
  } finally {
    await plain.close();
  }
});

test('the theme plays over plain HTTP from another address, without AudioWorklet', async () => {
  const remote = await openBrowser({ isolated: false, remote: true });
  try {
    await themeAfterFirstKey(remote, false, false);
  } finally {
    await remote.close();
  }
});

test('a hidden tab holds the game only when the player asked for it', async () => {
  const page = await b.browser.newPage();
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
  }, hidden);
  const state = () => page.evaluate(() => space4Page.audio.context.state);
  try {
    await page.goto(b.url('seed=1'));
    await page.waitForFunction(titleShown, { timeout: 20_000 });
    await page.keyboard.press('Space');
    await page.waitForFunction(() => space4Page.audio.context?.state === 'running', { timeout: 10_000 });

    await setHidden(true);  // not asked for: plays on
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await state(), 'running');

    await page.click('#settings-button');
    await page.click('#pause');
    await page.waitForFunction(() => space4Page.audio.context.state === 'suspended', { timeout: 5000 });
    await setHidden(false);
    await page.waitForFunction(() => space4Page.audio.context.state === 'running', { timeout: 5000 });
  } finally {
    await page.close();
  }
});
