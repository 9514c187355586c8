// The page around the game's canvas: fitting the picture, fullscreen, the audio output, drive
// C: in IndexedDB, and the hooks the web host calls (space4Page.*).
'use strict';

(() => {
  const params = new URLSearchParams(location.search);
  const bare = params.get('bare') === '1';
  const canvas = document.getElementById('screen');
  // The picture is drawn through an OffscreenCanvas where there is one, even on this thread:
  // its frames go straight to the compositor, without the page's own paint for each change
  // (the blinking marker alone changes the picture 15 times a second).
  const surface = canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen() : canvas;
  const context = surface.getContext('2d', { alpha: false });
  const picture = context.createImageData(640, 480);
  const message = document.getElementById('message');
  const pauseBox = document.getElementById('pause');
  const kDriveC = '/drive_c';  // the web host's drive C: (WebMain.cpp)

  if (bare) document.body.classList.add('bare');

  // The largest 4:3 picture that fits below the footer's line.
  function fit() {
    if (bare) return;
    const footer = document.querySelector('footer');
    const room = Math.max(1, window.innerHeight - footer.offsetHeight);
    const width = Math.floor(Math.min(window.innerWidth, room * 4 / 3));
    canvas.style.width = width + 'px';
    canvas.style.height = Math.floor(width * 3 / 4) + 'px';
  }
  window.addEventListener('resize', fit);
  fit();

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (canvas.requestFullscreen) canvas.requestFullscreen().catch(() => {});
  }
  document.getElementById('fullscreen').addEventListener('click', (e) => {
    toggleFullscreen();
    e.currentTarget.blur();  // keys go to the game, not to the button
  });

  pauseBox.checked = localStorage.getItem('space4.pauseWhenHidden') === '1';
  pauseBox.addEventListener('change', () => {
    localStorage.setItem('space4.pauseWhenHidden', pauseBox.checked ? '1' : '0');
    pauseBox.blur();
  });

  const audio = {
    context: null,
    output: null,     // AudioWorkletNode, or the ScriptProcessor's queue
    ring: null,       // the samples' way to the AudioWorkletNode where memory can be shared
    queue: null,
    latest: null,     // the output's last report (for tests and curious players)
    total: 0,         // samples played, underruns and samples dropped since the start
    underruns: 0,
    dropped: 0,
    start() {
      if (this.context) { this.context.resume(); return this.context.sampleRate; }
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return 0;
      // The context runs at the device's own rate, and the game's sound comes converted to it:
      // a browser's own rate conversion may be far from band-limited.
      this.context = new Context({ latencyHint: 'interactive' });
      const ctx = this.context;
      const report = (r) => {
        this.latest = r;
        this.total += r.frames;
        this.underruns += r.underruns;
        this.dropped += r.dropped;
      };
      if (ctx.audioWorklet) {
        // Shared memory needs a cross-origin isolated page (scripts/web.sh serve sends the
        // headers); elsewhere each hand-in is a message.
        const ring = window.crossOriginIsolated ? Space4SampleRing.create() : null;
        ctx.audioWorklet.addModule('space4-audio.js').then(() => {
          const node = new AudioWorkletNode(ctx, 'space4-output',
                                            { numberOfInputs: 0, outputChannelCount: [1],
                                              processorOptions: { ring } });
          node.port.onmessage = (e) => report(e.data);
          node.connect(ctx.destination);
          this.output = node;
          if (ring) this.ring = new Space4SampleRing(ring);
        }).catch((e) => tell('No sound: ' + e));
      } else {
        const queue = new Space4SampleQueue(ctx.sampleRate);
        const node = ctx.createScriptProcessor(512, 0, 1);
        let since = 0;
        node.onaudioprocess = (e) => {
          queue.pull(e.outputBuffer.getChannelData(0));
          since += 512;
          if (since >= ctx.sampleRate / 4) { since = 0; report(queue.report()); }
        };
        node.connect(ctx.destination);
        this.queue = queue;
      }
      ctx.resume();
      return ctx.sampleRate;
    },
    play(samples) {
      if (this.ring) {
        this.ring.write(samples);
      } else if (this.output) {
        const copy = new Int16Array(samples);
        this.output.port.postMessage(copy, [copy.buffer]);
      } else if (this.queue) {
        this.queue.push(new Int16Array(samples));
      }
    },
    setPaused(paused) {
      if (!this.context) return;
      if (paused) this.context.suspend(); else this.context.resume();
      if (this.output) this.output.port.postMessage('clear'); else if (this.queue) this.queue.clear();
    },
  };

  function tell(text) { message.textContent = text; }

  // The narrator's voice in the page. Every utterance goes to the live region (#speech), which
  // screen readers read as it grows; the browser's own voice speaks it too where the player
  // wants it: the "speech" box, or speech=on in the address (speech=reader: the live region
  // alone, for a screen reader's voice; speech=off: nothing). speech-rate=N is the window's
  // setting, -100..100, 0 the voice's own pace.
  function makeSpeech() {
    const region = document.getElementById('speech');
    const box = document.getElementById('speech-on');
    const asked = params.get('speech');
    const kLines = 200;  // the region keeps the latest lines only
    box.checked = asked ? asked !== 'off' : localStorage.getItem('space4.speech') === '1';
    box.addEventListener('change', () => {
      localStorage.setItem('space4.speech', box.checked ? '1' : '0');
      if (!box.checked) hush();
      box.blur();
    });
    const rate = Math.min(10, Math.max(0.1, 2 ** ((Number(params.get('speech-rate')) || 0) / 50)));
    const synth = window.speechSynthesis;
    const voiceWanted = () => box.checked && asked !== 'reader' && !!synth;
    function hush() { if (synth) synth.cancel(); }
    return {
      say(text, spoken) {
        if (!box.checked) return;
        const line = document.createElement('p');
        line.textContent = text;
        region.appendChild(line);
        while (region.childElementCount > kLines) region.firstElementChild.remove();
        if (!voiceWanted()) return;
        const utterance = new SpeechSynthesisUtterance(spoken);
        utterance.rate = rate;
        synth.speak(utterance);
      },
      hush,
      lines() { return Array.from(region.children, (p) => p.textContent); },
    };
  }
  const speech = makeSpeech();

  // Copies of drive C: to IndexedDB, one at a time, each begun after the call that asked for it;
  // a copy's promise gives its error, or null.
  let copying = Promise.resolve(null);
  function copyDriveC(toStorage) {
    copying = copying.then(() => new Promise((resolve) => FS.syncfs(!toStorage, (e) => resolve(e || null))));
    return copying;
  }
  // A copy that the game does not wait for (a directory or an empty file it made).
  function persistDriveC() {
    copyDriveC(true).then((error) => {
      if (error) tell('The saved game could not be kept in this browser: ' + error);
      else window.space4Page.persisted++;
    });
  }
  // The copy a save waits for. When it fails, drive C: is put back as IndexedDB holds it, so
  // that the failed save is not found by a load either, as on a disk.
  async function keepDriveC() {
    const error = await copyDriveC(true);
    if (!error) {
      window.space4Page.persisted++;
      return null;
    }
    await copyDriveC(false);
    return error;
  }

  window.space4Page = {
    showRows(rgba, first, count) {
      picture.data.set(rgba, first * 640 * 4);
      context.putImageData(picture, 0, 0, 0, first, 640, count);
    },
    // The canvas's 640x480 RGBA bytes, as shown (tests and measurements read them here: a canvas
    // handed to an OffscreenCanvas cannot be read itself).
    pixels() { return context.getImageData(0, 0, 640, 480).data; },
    scriptDone() { document.title += ' script done'; },
    tell,
    toggleFullscreen,
    audio,
    pauseWanted() { return document.hidden && pauseBox.checked; },
    persistDriveC,
    keepDriveC,
    persisted: 0,  // copies of drive C: made to IndexedDB so far
    speech,
  };

  window.Module = {
    canvas,
    // Drive C: comes back from IndexedDB before the game starts.
    preRun: [() => {
      FS.mkdir(kDriveC);
      FS.mount(FS.filesystems.IDBFS, {}, kDriveC);
      addRunDependency('drive-c');
      FS.syncfs(true, (error) => {
        if (error) tell('The saved game could not be read from this browser: ' + error);
        removeRunDependency('drive-c');
      });
    }],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };
})();
