// What headless Chromium costs by itself, with no game: the floor under the page's figures. Each
// case runs alone in an empty tab of the page's server (127.0.0.1, where audio worklets are
// allowed); the tab's CPU (its renderer's threads) is printed beside the case.
//
//   node web/bench/floor.mjs SITE_FOLDER [SECONDS]
import puppeteer from 'puppeteer-core';
import { startServer } from '../tests/serve.mjs';

const seconds = Number(process.argv[3] || 8);
const { stop, port } = await startServer(process.argv[2], 0, 5);
const browser = await puppeteer.launch({
  executablePath: process.env.SPACE4_CHROMIUM || '/usr/bin/chromium',
  headless: 'new',
  args: ['--no-sandbox', '--mute-audio', '--autoplay-policy=no-user-gesture-required'],
});
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// In the page: starts one case and leaves it running.
async function start(kind, ms) {
  const silentOutput = async (ctx) => {
    const code = "registerProcessor('silent', class extends AudioWorkletProcessor {" +
                 ' process(i, o) { o[0][0].fill(0); return true; } });';
    await ctx.audioWorklet.addModule(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
    new AudioWorkletNode(ctx, 'silent', { numberOfInputs: 0, outputChannelCount: [1] }).connect(ctx.destination);
  };
  if (kind === 'timer') {
    const tick = () => setTimeout(tick, ms);
    tick();
  } else if (kind === 'context') {
    const ctx = new AudioContext();
    const source = ctx.createConstantSource();
    source.offset.value = 0;
    source.connect(ctx.destination);
    source.start();
  } else if (kind === 'worklet') {
    await silentOutput(new AudioContext());
  }
}

try {
  const cdp = await browser.target().createCDPSession();
  const tabCpu = async () => {
    const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
    return processInfo.filter((p) => p.type === 'renderer').reduce((s, p) => s + p.cpuTime, 0);
  };
  const cases = [
    ['a blank tab', 'none'],
    ['a timer every 100 ms', 'timer', 100],
    ['a timer every 6 ms', 'timer', 6],
    ['a silent AudioContext', 'context'],
    ['a silent AudioWorklet', 'worklet'],
  ];
  for (const [label, kind, ms] of cases) {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${port}/empty`);  // not found: an empty page
    await page.evaluate(start, kind, ms);
    await sleep(1500);
    const a = await tabCpu();
    await sleep(seconds * 1000);
    const b = await tabCpu();
    console.log(`${label.padEnd(24)} tab ${(100 * (b - a) / seconds).toFixed(2).padStart(6)} % of a core`);
    await page.close();
  }
} finally {
  await browser.close();
  stop();
}
