// The narrator in the page: its live region, which screen readers read, holds the lines the
// headless host's transcript says for the same seed and keys, the speech keys included.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { nativeProgram, openBrowser, waitForScriptDone } from './browser.mjs';

// The title to the map, the status key, a save, the repeat key, the ship's view and back.
const seed = 4;
const keys = '<space*4> <speech-status> 2 y <space> <speech-repeat> <space> <space> <speech-stop>';

// The headless transcript's utterances, the cuts left out.
function transcript() {
  const dir = mkdtempSync(join(tmpdir(), 'space4-speech-'));
  try {
    const out = join(dir, 'speech.txt');
    execFileSync(nativeProgram, ['--headless', '--seed', String(seed), '--keys', keys,
      '--drive-c', join(dir, 'c'), '--speech-out', out], { stdio: ['ignore', 'ignore', 'inherit'] });
    return readFileSync(out, 'utf8').split('\n').filter((l) => l)
      .map((l) => l.slice(l.indexOf(' ') + 1)).filter((t) => t !== '[stopped]');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

let b;
before(async () => { b = await openBrowser(); });
after(async () => { await b.close(); });

test('the live region holds what the narrator says', async () => {
  const expected = transcript();
  assert.ok(expected.includes('SAVE GAME (Y/N)'), expected.join('\n'));
  assert.ok(expected.some((t) => t.startsWith('GALACTIC MAP. POSITION X:')), expected.join('\n'));
  const page = await b.browser.newPage();
  try {
    // "reader": the live region alone, as for a player whose screen reader speaks.
    const query = new URLSearchParams({ seed: String(seed), keys, bare: '1', speech: 'reader' });
    await page.goto(b.url(query.toString()));
    await waitForScriptDone(page);
    const region = await page.evaluate(() => {
      const r = document.getElementById('speech');
      return { live: r.getAttribute('aria-live'), role: r.getAttribute('role'), lines: space4Page.speech.lines() };
    });
    assert.equal(region.live, 'polite');
    assert.equal(region.role, 'log');
    assert.deepEqual(region.lines, expected);
  } finally {
    await page.close();
  }
});

test('without speech the live region stays empty', async () => {
  const page = await b.browser.newPage();
  try {
    const query = new URLSearchParams({ seed: String(seed), keys: '<space*4>', bare: '1', speech: 'off' });
    await page.goto(b.url(query.toString()));
    await waitForScriptDone(page);
    assert.deepEqual(await page.evaluate(() => space4Page.speech.lines()), []);
  } finally {
    await page.close();
  }
});
