// Figures of the browser build in headless Chromium: what the page downloads (gzipped, as the
// server sends it), the time from navigation to the title picture, and the tab's CPU while the
// game waits for a key on the title and on the galactic map.
//
//   node web/bench/measure.mjs SITE_FOLDER [SECONDS]     (scripts/web.sh measure)
import puppeteer from 'puppeteer-core';
import { startServer } from '../tests/serve.mjs';

const site = process.argv[2];
const seconds = Number(process.argv[3] || 10);
const { stop, files, port } = await startServer(site, 0, 5);
const browser = await puppeteer.launch({
  executablePath: process.env.SPACE4_CHROMIUM || '/usr/bin/chromium',
  headless: 'new',
  args: ['--no-sandbox', '--mute-audio'],
});
const url = (query) => `http://127.0.0.1:${port}/space4.html?${query}`;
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
  async function idle(label, query, key) {
    await page.goto(url(query));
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
  // The output's own report of its last quarter second: the deepest its queue stood is the
  // longest a sample waited between the game's hand-in and the output buffer.
  console.log('audio output', JSON.stringify(await page.evaluate(() => space4Page.audio.latest)));
} finally {
  await browser.close();
  stop();
}
