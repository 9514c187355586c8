// Once loaded, the page starts again without its server, from the service worker's copy; and the
// server lets a reload revalidate instead of downloading the game again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openBrowser, site, waitForPicture } from './browser.mjs';
import { startServer } from './serve.mjs';

test('a reload with the server stopped starts the game from the offline copy', async () => {
  const b = await openBrowser();
  try {
    const page = await b.browser.newPage();
    await page.goto(b.url('seed=1'));
    await waitForPicture(page);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30_000 });
    assert.equal(await page.evaluate(async () => (await navigator.serviceWorker.ready).active.state), 'activated');
    const manifest = await page.evaluate(async () => (await fetch(document.querySelector('link[rel=manifest]').href)).json());
    assert.equal(manifest.start_url, 'space4.html');
    b.stopServer();
    await page.reload();
    await waitForPicture(page);
    assert.equal(await page.evaluate(() => crossOriginIsolated), true, 'isolated as the server sent it');
  } finally {
    await b.close();
  }
});

test('an unchanged file comes back as 304 without a body', async () => {
  const { stop, port } = await startServer(site, 0, 1);
  try {
    const first = await fetch(`http://127.0.0.1:${port}/space4.wasm`);
    assert.equal(first.status, 200);
    const etag = first.headers.get('etag');
    assert.ok(etag && first.headers.get('last-modified'));
    await first.arrayBuffer();
    const again = await fetch(`http://127.0.0.1:${port}/space4.wasm`, { headers: { 'if-none-match': etag } });
    assert.equal(again.status, 304);
    assert.equal((await again.arrayBuffer()).byteLength, 0);
  } finally {
    stop();
  }
});

// A new build served at the same address: the page that was open goes on with the old one, is
// told, and the next reload runs the new build, with the old build's copy gone.
test('a new build replaces the offline copy whole', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'space4-builds-'));
  const folder = join(dir, 'site');
  cpSync(site, folder, { recursive: true });
  const b = await openBrowser({ folder });
  let next;
  try {
    const page = await b.browser.newPage();
    await page.goto(b.url('seed=1'));
    await waitForPicture(page);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30_000 });
    b.stopServer();
    // The next build: another page script, and so another worker.
    appendFileSync(join(folder, 'page.js'), '\nwindow.space4NextBuild = true;\n');
    writeFileSync(join(folder, 'sw.js'), readFileSync(join(folder, 'sw.js'), 'utf8').replace(/const kBuild = '[^']*'/, "const kBuild = 'next'"));
    next = await startServer(folder, b.port, 1);
    await page.reload();
    await waitForPicture(page);
    await page.waitForFunction(() => /A new version of the game is installed/.test(document.getElementById('notice').textContent),
                               { timeout: 30_000 });
    assert.equal(await page.evaluate(() => window.space4NextBuild ?? false), false, 'the old build goes on');
    await page.reload();
    await waitForPicture(page);
    assert.equal(await page.evaluate(() => window.space4NextBuild ?? false), true, 'the new build after a reload');
    assert.deepEqual(await page.evaluate(() => caches.keys()), ['space4-next']);
  } finally {
    await b.close();
    next?.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});
