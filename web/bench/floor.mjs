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
  } else if (kind === 'style') {
    // Any change the page shows, without a canvas: a small box changing colour at each tick.
    const box = document.createElement('div');
    box.style.cssText = 'width:4px;height:1px;background:#000';
    document.body.appendChild(box);
    let on = false;
    const tick = () => { on = !on; box.style.background = on ? '#fff' : '#000'; setTimeout(tick, ms); };
    tick();
  } else if (kind.startsWith('canvas')) {
    // The galactic map's blinking marker: a few pixels of the 640x480 picture changed at each
    // tick, as the game's page draws it (an OffscreenCanvas, scaled 2x by the page), unscaled,
    // through the canvas itself, or from a worker that owns the OffscreenCanvas.
    const how = kind.split(':')[1] || 'offscreen';
    const canvas = document.createElement('canvas');
    canvas.width = 640;
    canvas.height = 480;
    if (how !== 'unscaled') canvas.style.cssText = 'width:1280px;height:960px;image-rendering:pixelated';
    document.body.appendChild(canvas);
    const blink = (context) => {
      const row = context.createImageData(4, 1);
      let on = false;
      const tick = () => {
        on = !on;
        row.data.fill(on ? 255 : 0);
        context.putImageData(row, 0, 2);
        setTimeout(tick, ms);
      };
      tick();
    };
    if (how === 'worker') {
      // The same function, in the worker: its `ms` is the message's.
      const code = `onmessage = (e) => { const ms = e.data.ms; (${blink})(e.data.canvas.getContext('2d', { alpha: false })); };`;
      const worker = new Worker(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
      const offscreen = canvas.transferControlToOffscreen();
      worker.postMessage({ canvas: offscreen, ms }, [offscreen]);
    } else {
      blink((how === 'canvas' ? canvas : canvas.transferControlToOffscreen()).getContext('2d', { alpha: false }));
    }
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
    ['a timer every 33 ms', 'timer', 33],
    // 30 changes a second: the map's marker changes colour every second retrace of 60 Hz.
    ['a blink on an OffscreenCanvas every 33 ms', 'canvas', 33],
    ['the same, unscaled', 'canvas:unscaled', 33],
    ['the same, on the canvas itself', 'canvas:canvas', 33],
    ['the same, from a worker', 'canvas:worker', 33],
    ['a box changing colour every 33 ms', 'style', 33],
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
    console.log(`${label.padEnd(44)} tab ${(100 * (b - a) / seconds).toFixed(2).padStart(6)} % of a core`);
    await page.close();
  }
} finally {
  await browser.close();
  stop();
}
