// Figures of the browser build in headless Chromium: what the page downloads (gzipped, as the
// server sends it), the time from navigation to the title picture, and the tab's CPU while the
// game waits for a key on the title and on the galactic map (with sound, also on a page served
// without cross-origin isolation, where the samples go by message), and how far the browser's
// own rate conversion (an OfflineAudioContext playing a buffer at the chip's rate) leaves the
// aliases of tones above the output's Nyquist frequency below the tone.
//
//   node web/bench/measure.mjs SITE_FOLDER [SECONDS]     (scripts/web.sh measure)
import puppeteer from 'puppeteer-core';
import { startServer } from '../tests/serve.mjs';

const site = process.argv[2];
const kRemoteName = 'space4.remote.test';
const seconds = Number(process.argv[3] || 10);
const { stop, files, port } = await startServer(site, 0, 5);
const plain = await startServer(site, 0, 5, false, { hosts: [kRemoteName] });
const browser = await puppeteer.launch({
  executablePath: process.env.SPACE4_CHROMIUM || '/usr/bin/chromium',
  headless: 'new',
  // The page as another machine would reach it: by a name that is not the loopback's, over
  // plain HTTP, which makes it no secure context (no AudioWorklet, no service worker).
  args: ['--no-sandbox', '--mute-audio', `--host-resolver-rules=MAP ${kRemoteName} 127.0.0.1`],
});
const url = (query, at = port, host = '127.0.0.1') => `http://${host}:${at}/space4.html?${query}`;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

try {
  let total = 0;
  for (const [name, f] of files) {
    console.log(`download ${name.slice(1).padEnd(18)} ${String(f.gzipped.length).padStart(9)} bytes gzipped (${f.body.length} raw)`);
    total += f.gzipped.length;
  }
  console.log(`download total              ${String(total).padStart(9)} bytes gzipped`);

  const cdp = await browser.target().createCDPSession();
  // CPU seconds of the tab's renderer and of every process of the browser.
  const cpu = async () => {
    const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
    const sum = (list) => list.reduce((s, p) => s + p.cpuTime, 0);
    return { tab: sum(processInfo.filter((p) => p.type === 'renderer')), all: sum(processInfo) };
  };
  const lit = () => {
    const d = space4Page.pixels();
    for (let i = 0; i < d.length; i += 4) if (d[i] | d[i + 1] | d[i + 2]) return true;
    return false;
  };

  const page = await browser.newPage();
  const t0 = performance.now();
  await page.goto(url('seed=1'), { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(lit, { polling: 'raf', timeout: 30_000 });
  console.log(`navigation to title picture  ${(performance.now() - t0).toFixed(0)} ms`);

  const glitches = () => page.evaluate(() => ({ underruns: space4Page.audio.underruns, dropped: space4Page.audio.dropped }));
  async function idle(label, query, key, at, host) {
    await page.goto(url(query, at, host));
    await page.waitForFunction(() => document.title.endsWith(' script done'), { timeout: 60_000 });
    if (key) await page.keyboard.press(key);
    await sleep(2000);  // loading and the first drawing are done
    const a = await cpu(), ga = await glitches();
    await sleep(seconds * 1000);
    const b = await cpu(), gb = await glitches();
    const pct = (x) => (100 * x / seconds).toFixed(2).padStart(6);
    const sound = key ? `   underruns ${gb.underruns - ga.underruns}, samples dropped ${gb.dropped - ga.dropped}` : '';
    console.log(`CPU waiting ${label.padEnd(24)} tab ${pct(b.tab - a.tab)} %   all processes ${pct(b.all - a.all)} % of a core${sound}`);
  }
  await idle('on the title', 'seed=1&keys=');
  await idle('on the map', 'seed=1&keys=' + encodeURIComponent('<space*4>'));
  await idle('on the map, sound running', 'seed=1&keys=' + encodeURIComponent('<space*4>'), 'KeyX');
  await idle('on the map, sound, no SAB', 'seed=1&keys=' + encodeURIComponent('<space*4>'), 'KeyX', plain.port);
  await idle('on the map, sound, not secure', 'seed=1&keys=' + encodeURIComponent('<space*4>'), 'KeyX', plain.port, kRemoteName);
  console.log('  (not secure: ' + await page.evaluate(() => (window.isSecureContext ? 'a secure context!' : 'no AudioWorklet, ScriptProcessor')) + ')');
  // The output's own report of its last quarter second: the deepest its queue stood is the
  // longest a sample waited between the game's hand-in and the output buffer.
  console.log('audio output', JSON.stringify(await page.evaluate(() => space4Page.audio.latest)));

  for (const rate of [48000, 44100]) {
    const rows = await page.evaluate(aliasLevels, 3579545 / 72, rate);
    console.log(`rate conversion 49716 -> ${rate} Hz: ` +
                rows.map((r) => `${r.tone} Hz leaves ${r.db.toFixed(1)} dB at ${r.alias} Hz`).join(', '));
  }
} finally {
  await browser.close();
  stop();
  plain.stop();
}

// In the page: for tones between the output's and the input's Nyquist frequency, the level of
// their alias (output rate - tone) in dB relative to the tone, after the browser's conversion.
async function aliasLevels(inRate, outRate) {
  const level = (x, f) => {  // the amplitude at f (Goertzel)
    const c = 2 * Math.cos(2 * Math.PI * f / outRate);
    let s1 = 0, s2 = 0;
    for (const v of x) { const s = v + c * s1 - s2; s2 = s1; s1 = s; }
    return 2 * Math.sqrt(Math.max(0, s1 * s1 + s2 * s2 - c * s1 * s2)) / x.length;
  };
  const rows = [];
  for (const tone of [outRate / 2 + 100, (outRate + inRate) / 4, inRate / 2 - 100]) {
    const context = new OfflineAudioContext(1, outRate, outRate);
    const buffer = new AudioBuffer({ length: Math.round(inRate), sampleRate: inRate, numberOfChannels: 1 });
    const d = buffer.getChannelData(0);
    for (let i = 0; i < d.length; ++i) d[i] = 0.5 * Math.sin(2 * Math.PI * tone * i / inRate);
    const source = new AudioBufferSourceNode(context, { buffer });
    source.connect(context.destination);
    source.start();
    const out = (await context.startRendering()).getChannelData(0).slice(outRate / 10, outRate * 9 / 10);
    const alias = Math.round(outRate - tone);
    rows.push({ tone: Math.round(tone), alias, db: 20 * Math.log10(level(out, alias) / 0.5 + 1e-9) });
  }
  return rows;
}
