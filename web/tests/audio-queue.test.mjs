// The page's audio queue on its own (no browser): samples lost to an overfull queue, and a queue
// that runs dry and plays on, leave no step in the wave.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { runInThisContext } from 'node:vm';

runInThisContext(readFileSync(new URL('../space4-audio.js', import.meta.url), 'utf8'));
const SampleQueue = globalThis.Space4SampleQueue;

// A 1 kHz sine at 48 kHz, handed in as the page does, in pieces.
const rate = 48000;
function sine(from, count) {
  const s = new Int16Array(count);
  for (let i = 0; i < count; ++i) s[i] = Math.round(16000 * Math.sin(2 * Math.PI * 1000 * (from + i) / rate));
  return s;
}
// The largest step between two samples one after the other.
function largestStep(samples) {
  let most = 0;
  for (let i = 1; i < samples.length; ++i) most = Math.max(most, Math.abs(samples[i] - samples[i - 1]));
  return most;
}

// A queue with what it played kept: pull() plays a render quantum, hand(n) gives it the sine's
// next n samples.
function output() {
  const queue = new SampleQueue(rate);
  const played = [];
  let at = 0;
  return {
    queue,
    played,
    pull() { const out = new Float32Array(128); queue.pull(out); played.push(...out); },
    hand(n) { queue.push(sine(at, n)); at += n; },
  };
}

test('a loss to an overfull queue is faded over, not heard as a step', () => {
  const { queue, played, pull, hand } = output();
  hand(queue.low);  // playing from here on
  for (let i = 0; i < 20; ++i) { pull(); hand(128); }
  // Half a period more than fits: 24 samples are lost, and the wave would jump by 1.6 of its
  // 1-to-1 range where they were.
  hand(queue.high - queue.depth + 24);
  for (let i = 0; i < 5; ++i) pull();  // within what the queue holds: no underrun
  assert.equal(queue.stats.underruns, 0);
  assert.equal(queue.stats.dropped, 24);
  const normal = 2 * Math.sin(Math.PI * 1000 / rate) * 16000 / 32768;  // a sine's largest step
  assert.ok(largestStep(played) < 1.5 * normal, `largest step ${largestStep(played)} against ${normal}`);
});

test('a queue that runs dry fades out to the silence and back in', () => {
  const { queue, played, pull, hand } = output();
  hand(queue.low + 70);  // plays, then runs dry 70 samples into a quantum
  while (queue.stats.underruns === 0) pull();
  pull();  // silence meanwhile
  hand(queue.low + 5 * 128);  // and it plays on, from the middle of a wave
  for (let i = 0; i < 5; ++i) pull();
  assert.equal(queue.stats.underruns, 1);
  const normal = 2 * Math.sin(Math.PI * 1000 / rate) * 16000 / 32768;
  assert.ok(largestStep(played) < 1.5 * normal, `largest step ${largestStep(played)} against ${normal}`);
});

