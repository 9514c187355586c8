// The page's speaker: mono samples from the game (16-bit, at the chip's rate) wait in a short
// queue and leave it one render quantum at a time. Loaded twice: as the AudioWorklet's module,
// where it registers its processor, and as a page script, where a ScriptProcessor uses the same
// queue on browsers without AudioWorklet.
'use strict';

// How much sound may wait between the game and the output. The game hands in what it has
// rendered in one piece each time it sleeps, every 6 ms or so, and the device takes its buffer in
// bursts (10 ms is common, and Chromium's own output without a device takes 10 ms at a time): the
// queue swings by the sum of the two, so it starts playing only once it holds 12 ms, and a
// register write reaches the output buffer at most 24 + 2.6 (one render quantum) ms after it was
// made. After an underrun it fills to the lower mark again before playing on, and an overfull
// queue (the page was held up, then caught up) loses its oldest samples down to the upper mark,
// which leaves the most to bridge the next delay with.
const kQueueLowSeconds = 0.012;
const kQueueHighSeconds = 0.024;

class SampleQueue {
  constructor(rate) {
    this.low = Math.round(rate * kQueueLowSeconds);
    this.high = Math.round(rate * kQueueHighSeconds);
    this.rate = rate;
    this.chunks = [];
    this.offset = 0;       // samples of chunks[0] already played
    this.depth = 0;        // samples waiting
    this.filling = true;
    this.resetStats();
  }
  resetStats() {
    this.stats = { peak: 0, frames: 0, underruns: 0, dropped: 0, deepest: 0 };
  }
  push(samples) {
    this.chunks.push(samples);
    this.depth += samples.length;
    if (this.depth > this.high) this.drop(this.depth - this.high);
  }
  drop(count) {
    this.stats.dropped += count;
    while (count > 0 && this.chunks.length) {
      const left = this.chunks[0].length - this.offset;
      const n = Math.min(left, count);
      this.offset += n; this.depth -= n; count -= n;
      if (this.offset === this.chunks[0].length) { this.chunks.shift(); this.offset = 0; }
    }
  }
  clear() { this.drop(this.depth); this.filling = true; }
  // Fills out (Float32Array) with what is due, silence where nothing is.
  pull(out) {
    if (this.filling && this.depth >= this.low) this.filling = false;
    this.stats.deepest = Math.max(this.stats.deepest, this.depth);
    let i = 0;
    if (!this.filling) {
      while (i < out.length && this.chunks.length) {
        const chunk = this.chunks[0];
        const n = Math.min(out.length - i, chunk.length - this.offset);
        for (let k = 0; k < n; ++k) {
          const v = chunk[this.offset + k] / 32768;
          out[i + k] = v;
          const a = v < 0 ? -v : v;
          if (a > this.stats.peak) this.stats.peak = a;
        }
        i += n; this.offset += n; this.depth -= n;
        if (this.offset === chunk.length) { this.chunks.shift(); this.offset = 0; }
      }
      if (i < out.length) { this.stats.underruns++; this.filling = true; }
    }
    out.fill(0, i);
    this.stats.frames += out.length;
  }
  // What was played since the last report, with the deepest queue in milliseconds.
  report() {
    const r = Object.assign({}, this.stats, { deepestMs: 1000 * this.stats.deepest / this.rate });
    this.resetStats();
    return r;
  }
}

if (typeof registerProcessor === 'function') {
  class Space4Output extends AudioWorkletProcessor {
    constructor() {
      super();
      this.queue = new SampleQueue(sampleRate);
      this.sinceReport = 0;
      this.port.onmessage = (e) => {
        if (e.data === 'clear') this.queue.clear();
        else this.queue.push(e.data);
      };
    }
    process(inputs, outputs) {
      const out = outputs[0][0];
      this.queue.pull(out);
      this.sinceReport += out.length;
      if (this.sinceReport >= sampleRate / 4) {
        this.sinceReport = 0;
        this.port.postMessage(this.queue.report());
      }
      return true;
    }
  }
  registerProcessor('space4-output', Space4Output);
} else {
  globalThis.Space4SampleQueue = SampleQueue;
}
