// The page's speaker: mono samples from the game (16-bit, at the output's rate) wait in a short
// queue and leave it one render quantum at a time. Loaded twice: as the AudioWorklet's module,
// where it registers its processor, and as a page script, where a ScriptProcessor uses the same
// queue on browsers without AudioWorklet.
'use strict';

// How much sound may wait between the game and the output. The game hands in what it has
// rendered in one piece each time it sleeps, every 6 ms or so, and the device takes its buffer in
// bursts (10 ms is common, and Chromium's own output without a device takes 10 ms at a time): the
// queue swings by the sum of the two, so it starts playing only once it holds 12 ms, and a
// register write reaches the output buffer at most 24 + 2.9 (one render quantum at 44.1 kHz) +
// 1.2 (the rate converter's lag) ms after it was made. After an underrun it fills to the lower
// mark again before playing on, and an overfull queue (the page was held up, then caught up)
// loses its oldest samples down to the upper mark, which leaves the most to bridge the next delay
// with.
const kQueueLowSeconds = 0.012;
const kQueueHighSeconds = 0.024;
// Samples lost to an overfull queue would leave a step in the wave, heard as a click: the stream
// that would have played is faded into the one that plays instead over this many samples (about
// 1.3 ms), taken from the lost samples themselves, so the fade costs no latency. A queue that runs
// dry fades its last samples out to the silence, and fades the stream back in when it plays on.
const kSpliceFade = 64;

class SampleQueue {
  // Where the output runs on the page's own thread (a ScriptProcessor, where there is no
  // AudioWorklet), it is called only between the game's slices and may be held up by the page's
  // other work: it takes 2,048 samples at a time (43 ms at 48 kHz), and the queue must hold one
  // such buffer and a margin for the page's delays on top of the marks above.
  static kMainThread = { buffer: 2048, margin: 0.04 };

  constructor(rate, mainThread = null) {
    const extra = mainThread ? mainThread.buffer + Math.round(rate * mainThread.margin) : 0;
    this.low = Math.round(rate * kQueueLowSeconds) + extra;
    this.high = Math.round(rate * kQueueHighSeconds) + 2 * extra;
    this.rate = rate;
    this.chunks = [];
    this.offset = 0;       // samples of chunks[0] already played
    this.depth = 0;        // samples waiting
    this.filling = true;
    this.fadeFrom = null;  // after a loss while playing: what would have played next
    this.fadeAt = 0;       // how much of it is faded out already
    this.fadeIn = kSpliceFade;  // samples faded in since playing began again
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
  // The next n samples from the play position, without taking them.
  peek(n) {
    const out = new Float32Array(Math.min(n, this.depth));
    let i = 0;
    for (let c = 0, offset = this.offset; i < out.length && c < this.chunks.length; ++c, offset = 0) {
      const chunk = this.chunks[c];
      for (let k = offset; k < chunk.length && i < out.length; ++k) out[i++] = chunk[k] / 32768;
    }
    return out;
  }
  drop(count) {
    this.stats.dropped += count;
    if (!this.filling && count > 0) {
      this.fadeFrom = this.peek(kSpliceFade);
      this.fadeAt = 0;
    }
    while (count > 0 && this.chunks.length) {
      const left = this.chunks[0].length - this.offset;
      const n = Math.min(left, count);
      this.offset += n; this.depth -= n; count -= n;
      if (this.offset === this.chunks[0].length) { this.chunks.shift(); this.offset = 0; }
    }
  }
  clear() { this.drop(this.depth); this.filling = true; this.fadeFrom = null; }
  // Fills out (Float32Array) with what is due, silence where nothing is.
  pull(out) {
    if (this.filling && this.depth >= this.low) {
      this.filling = false;
      this.fadeIn = 0;  // the stream comes back in the middle of its wave
    }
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
      if (i < out.length) {
        // Run dry: what played last goes down to the silence instead of stepping to it.
        this.stats.underruns++;
        this.filling = true;
        const n = Math.min(kSpliceFade, i);
        for (let k = 0; k < n; ++k) out[i - 1 - k] *= (k + 1) / (n + 1);
      }
      this.splice(out, i);
      for (let k = 0; this.fadeIn < kSpliceFade && k < i; ++k) out[k] *= ++this.fadeIn / (kSpliceFade + 1);
    }
    out.fill(0, i);
    this.stats.frames += out.length;
  }
  // Fades what would have played (fadeFrom) into the first `played` samples of out.
  splice(out, played) {
    const from = this.fadeFrom;
    if (!from) return;
    const n = Math.min(from.length - this.fadeAt, played);
    for (let k = 0; k < n; ++k) {
      const w = (this.fadeAt + k + 1) / (from.length + 1);
      out[k] = from[this.fadeAt + k] * (1 - w) + out[k] * w;
    }
    this.fadeAt += n;
    if (this.fadeAt === from.length) this.fadeFrom = null;
  }
  // What was played since the last report, with the deepest queue in milliseconds.
  report() {
    const r = Object.assign({}, this.stats, { deepestMs: 1000 * this.stats.deepest / this.rate });
    this.resetStats();
    return r;
  }
}

// Where the page is cross-origin isolated, the game's samples reach the output through a ring in
// shared memory: no message and no copy of its own for each hand-in. One writer (the page) moves
// the write count, one reader (the output) the read count; both only grow, and wrap at 2^32.
class SampleRing {
  static kCapacity = 1 << 16;  // samples, over a second: more than the queue ever keeps
  static create() { return new SharedArrayBuffer(8 + 2 * SampleRing.kCapacity); }
  constructor(buffer) {
    this.counts = new Uint32Array(buffer, 0, 2);  // written, read
    this.data = new Int16Array(buffer, 8, SampleRing.kCapacity);
  }
  // Writes what fits; an output that has stopped reading loses the newest samples.
  write(samples) {
    const written = Atomics.load(this.counts, 0);
    const free = SampleRing.kCapacity - ((written - Atomics.load(this.counts, 1)) >>> 0);
    const n = Math.min(samples.length, free);
    const at = written % SampleRing.kCapacity, first = Math.min(n, SampleRing.kCapacity - at);
    this.data.set(samples.subarray(0, first), at);
    this.data.set(samples.subarray(first, n), 0);
    Atomics.store(this.counts, 0, (written + n) >>> 0);
  }
  // Everything written since the last read, as one new chunk (null if nothing was).
  read() {
    const read = Atomics.load(this.counts, 1);
    const n = (Atomics.load(this.counts, 0) - read) >>> 0;
    if (n === 0) return null;
    const chunk = new Int16Array(n);
    const at = read % SampleRing.kCapacity, first = Math.min(n, SampleRing.kCapacity - at);
    chunk.set(this.data.subarray(at, at + first));
    chunk.set(this.data.subarray(0, n - first), first);
    Atomics.store(this.counts, 1, (read + n) >>> 0);
    return chunk;
  }
}

if (typeof registerProcessor === 'function') {
  class Space4Output extends AudioWorkletProcessor {
    constructor(options) {
      super();
      this.queue = new SampleQueue(sampleRate);
      const ring = options.processorOptions && options.processorOptions.ring;
      this.ring = ring ? new SampleRing(ring) : null;
      this.sinceReport = 0;
      this.port.onmessage = (e) => {
        if (e.data === 'clear') {
          if (this.ring) this.ring.read();
          this.queue.clear();
        } else {
          this.queue.push(e.data);
        }
      };
    }
    process(inputs, outputs) {
      const out = outputs[0][0];
      const handed = this.ring && this.ring.read();
      if (handed) this.queue.push(handed);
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
  globalThis.Space4SampleRing = SampleRing;
}
