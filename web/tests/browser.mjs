// What the browser tests share: the built page served on 127.0.0.1, headless Chromium, the
// native program for headless runs, and reading the canvas and PNG files as RGBA pixels.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { PNG } from 'pngjs';
import { startServer } from './serve.mjs';

export const site = process.env.SPACE4_WEB_SITE;
export const nativeProgram = process.env.SPACE4_NATIVE;
const chromium = process.env.SPACE4_CHROMIUM || '/usr/bin/chromium';

// isolated: false serves the page without the cross-origin isolation headers, as a plain server would.
// args: more of Chromium's switches; userDataDir: a profile of the test's own; remote: the page
// reached by a name that is not the loopback's, over plain HTTP, as from another machine (no
// secure context).
const kRemoteName = 'space4.remote.test';
// folder: another site than the built one.
export async function openBrowser({ isolated = true, args = [], userDataDir, remote = false, folder = site } = {}) {
  const { stop, port } = await startServer(folder, 0, 10, isolated, { hosts: remote ? [kRemoteName] : [] });
  if (remote) args = [...args, `--host-resolver-rules=MAP ${kRemoteName} 127.0.0.1`];
  const host = remote ? kRemoteName : '127.0.0.1';
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: 'new',
    userDataDir,
    // Root needs --no-sandbox; the audio output needs no device to run.
    args: ['--no-sandbox', '--autoplay-policy=user-gesture-required', '--mute-audio', ...args],
  });
  return {
    browser,
    port,
    stopServer: stop,
    url: (query) => `http://${host}:${port}/space4.html${query ? '?' + query : ''}`,
    async close() {
      await browser.close();
      stop();
    },
  };
}

// The page's address for a seed and a key script, with only the canvas shown.
export function scriptQuery(seed, keys) {
  return new URLSearchParams({ seed: String(seed), keys, bare: '1' }).toString();
}

export async function waitForScriptDone(page, timeout = 60_000) {
  await page.waitForFunction(() => document.title.endsWith(' script done'), { timeout });
}

// Opens url with keys typed first on the page's kept drive C:, as a player typing them would (a
// script from the address plays on a drive of its own). The script is handed in by code running
// in the page, which a link cannot do.
export async function runOnKeptDrive(page, url, keys) {
  const { identifier } = await page.evaluateOnNewDocument((k) => { window.space4Keys = k; }, keys);
  try {
    await page.goto(url);
    await waitForScriptDone(page);
  } finally {
    await page.removeScriptToEvaluateOnNewDocument(identifier);
  }
}

// Whether the canvas shows anything but black (the title has come, say).
export async function waitForPicture(page, timeout = 30_000) {
  await page.waitForFunction(() => {
    if (!window.space4Page) return false;
    const d = space4Page.pixels();
    for (let i = 0; i < d.length; i += 4) if (d[i] | d[i + 1] | d[i + 2]) return true;
    return false;
  }, { timeout });
}

// Waits until the canvas shows expected, pixel for pixel.
export async function waitForFrame(page, expected, timeout = 20_000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const result = compareFrames(await canvasPixels(page), expected);
    if (result.differing === 0) return;
    if (Date.now() > deadline) throw new Error('the canvas never showed the frame: ' + JSON.stringify(result));
    await new Promise((r) => setTimeout(r, 100));
  }
}

// The canvas's 640x480 RGBA bytes.
export async function canvasPixels(page) {
  const bytes = await page.evaluate(() => {
    return Array.from(space4Page.pixels());
  });
  return Uint8Array.from(bytes);
}

// The headless host's last frame for the same seed and keys, as RGBA bytes.
export function headlessScreenshot(seed, keys, driveC) {
  const dir = mkdtempSync(join(tmpdir(), 'space4-web-'));
  try {
    const shot = join(dir, 'shot.png');
    execFileSync(nativeProgram, ['--headless', '--seed', String(seed), '--keys', keys,
      '--drive-c', driveC || join(dir, 'drive_c'), '--trace', join(dir, 'trace.txt'),
      '--screenshot', shot], { stdio: ['ignore', 'ignore', 'inherit'] });
    const png = PNG.sync.read(readFileSync(shot));
    return Uint8Array.from(png.data);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The same on a disk that is full: the program may write no regular file longer than 1 KB (the
// saved game is 1,664 bytes), so its save fails with a full disk. The picture comes through a
// named pipe, which the limit does not touch, to a reader without the limit; the trace goes nowhere.
export function headlessScreenshotOnAFullDisk(seed, keys) {
  const dir = mkdtempSync(join(tmpdir(), 'space4-web-'));
  try {
    const script = 'mkfifo "$D/pipe" && { cat "$D/pipe" > "$D/shot.png" & } && ' +
                   '(trap "" XFSZ; ulimit -f 2; exec "$@" --screenshot "$D/pipe"); s=$?; wait; exit $s';
    execFileSync('/bin/sh', ['-c', script, 'sh', nativeProgram, '--headless', '--seed', String(seed),
      '--keys', keys, '--drive-c', join(dir, 'drive_c'), '--trace', '/dev/null'],
    { stdio: ['ignore', 'ignore', 'inherit'], env: { ...process.env, D: dir } });
    return Uint8Array.from(PNG.sync.read(readFileSync(join(dir, 'shot.png'))).data);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// How many pixels differ, and the first of them, for a readable failure.
export function compareFrames(actual, expected) {
  let differing = 0, first = null;
  for (let i = 0; i < expected.length; i += 4) {
    if (actual[i] !== expected[i] || actual[i + 1] !== expected[i + 1] || actual[i + 2] !== expected[i + 2]) {
      if (!first) first = { x: (i / 4) % 640, y: Math.floor(i / 4 / 640),
                            page: Array.from(actual.slice(i, i + 3)), headless: Array.from(expected.slice(i, i + 3)) };
      ++differing;
    }
  }
  return { differing, first };
}
