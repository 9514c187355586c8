// The page around the game's canvas: fitting the picture, fullscreen, the settings, the audio
// output, drive C: and its backups, the controls without a keyboard, the offline copy, and the
// hooks the web host calls (space4Page.*). The compiled game (space4.js) is loaded last, once
// the page knows where drive C: lives.
'use strict';

(() => {
  // The address's parameters, after ? or after # (an address's # part never reaches a server,
  // which refuses long addresses); where both name one, the # part's wins.
  const params = new URLSearchParams(location.search);
  for (const [name, value] of new URLSearchParams(location.hash.slice(1))) params.set(name, value);
  const bare = params.get('bare') === '1';
  const canvas = document.getElementById('screen');
  const message = document.getElementById('message');
  const notice = document.getElementById('notice');
  const progress = document.getElementById('progress');
  const prefs = new Space4Prefs();
  const kDriveC = '/drive_c';  // the web host's drive C: (WebMain.cpp)
  const kSavePath = kDriveC + '/vellicor/kestrium/save.gam';  // c:\vellicor\kestrium\save.gam
  const kLargestSave = 65536;  // bytes; the game reads the first 1,538

  function tell(text) { message.textContent = text; }
  const notes = [];
  function note(text) { notes.push(text); notice.textContent = notes.join(' '); }

  if (bare) document.body.classList.add('bare');
  const touch = navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches;
  if (touch) document.body.classList.add('touch-screen');

  // The picture is drawn through an OffscreenCanvas where there is one, even on this thread:
  // its frames go straight to the compositor, without the page's own paint for each change
  // (the blinking marker alone changes the picture 15 times a second).
  const surface = canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen() : canvas;
  const context = surface.getContext('2d', { alpha: false });
  const picture = context.createImageData(640, 480);

  // The room the picture has: the page less the lines under it, and less the touch controls
  // beside it (sideways) or under it (upright).
  function room() {
    const below = [...document.querySelectorAll('footer, #notice, #letters')].reduce((h, e) => h + e.offsetHeight, 0);
    let width = window.innerWidth, height = window.innerHeight - below;
    if (touch) {
      const pads = [document.getElementById('dpad'), document.getElementById('actions')];
      if (document.body.classList.contains('upright')) height -= Math.max(...pads.map((p) => p.offsetHeight));
      else width -= pads.reduce((w, p) => w + p.offsetWidth, 0);
    }
    return { width: Math.max(1, width), height: Math.max(1, height) };
  }
  // integer: the largest whole multiple of 640 x 480 that fits (the largest 4:3 picture where
  // not even one does); fit: the largest 4:3 picture.
  function fit() {
    if (bare) return;
    document.body.classList.toggle('upright', window.innerHeight > window.innerWidth);
    const { width, height } = room();
    const most = Math.min(width, height * 4 / 3);
    const times = Math.floor(Math.min(width / 640, height / 480));
    const w = prefs.get('scaling') === 'integer' && times >= 1 ? 640 * times : Math.floor(most);
    canvas.style.width = w + 'px';
    canvas.style.height = Math.floor(w * 3 / 4) + 'px';
  }
  window.addEventListener('resize', fit);

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (canvas.requestFullscreen) canvas.requestFullscreen().catch(() => {});
  }
  // A button clicked gives the keyboard back to the game.
  function button(id, onClick) {
    const b = document.getElementById(id);
    b.addEventListener('click', (e) => { onClick(e); b.blur(); });
    return b;
  }
  button('fullscreen', toggleFullscreen);

  // Settings: the desktop's volume, scaling and filter, and the page's own.
  let paused = false;
  const pauseButton = button('pause-button', () => {
    paused = !paused;
    pauseButton.textContent = paused ? 'Resume' : 'Pause';
    if (!paused && window.Module && Module.space4Wake) Module.space4Wake();
  });
  const muteButton = button('mute', () => { prefs.set('muted', !prefs.get('muted')); showSettings(); });
  button('settings-button', () => document.body.classList.toggle('settings-open'));
  const volume = document.getElementById('volume');
  const scaling = document.getElementById('scaling');
  const filter = document.getElementById('filter');
  const pauseBox = document.getElementById('pause');
  function showSettings() {
    volume.value = prefs.get('volume');
    scaling.value = prefs.get('scaling');
    filter.value = prefs.get('filter');
    pauseBox.checked = prefs.get('pause-when-hidden');
    muteButton.textContent = prefs.get('muted') ? 'Unmute' : 'Mute';
    document.body.classList.toggle('smooth', prefs.get('filter') === 'smooth');
    fit();
  }
  volume.addEventListener('input', () => prefs.set('volume', Number(volume.value)));
  scaling.addEventListener('change', () => { prefs.set('scaling', scaling.value); showSettings(); });
  filter.addEventListener('change', () => { prefs.set('filter', filter.value); showSettings(); });
  pauseBox.addEventListener('change', () => prefs.set('pause-when-hidden', pauseBox.checked));
  showSettings();
  if (!prefs.kept) note('This browser keeps no data for this page, so the settings last only while it is open.');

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
        // No AudioWorklet (a page that is not a secure context, served over plain HTTP from
        // another machine): the output runs on this thread, between the game's slices, so it
        // takes big buffers and keeps a deeper queue.
        const queue = new Space4SampleQueue(ctx.sampleRate, Space4SampleQueue.kMainThread);
        const node = ctx.createScriptProcessor(Space4SampleQueue.kMainThread.buffer, 0, 1);
        let since = 0;
        node.onaudioprocess = (e) => {
          const out = e.outputBuffer.getChannelData(0);
          queue.pull(out);
          since += out.length;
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
    // localStorage throws where the browser blocks site data: the box then starts unticked.
    let kept = null;
    try { kept = window.localStorage.getItem('space4.speech'); } catch (e) { /* blocked */ }
    box.checked = asked ? asked !== 'off' : kept === '1';
    box.addEventListener('change', () => {
      try { window.localStorage.setItem('space4.speech', box.checked ? '1' : '0'); } catch (e) { /* blocked or full */ }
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
      on() { return box.checked; },
      lines() { return Array.from(region.children, (p) => p.textContent); },
    };
  }
  const speech = makeSpeech();

  // Drive C: lives in memory; where the page may keep data, a store in IndexedDB holds a copy.
  // Copies are made one at a time, each begun after the call that asked for it; a copy's
  // promise gives its error, or null.
  let store = null;
  let copying = Promise.resolve(null);
  function copyDriveC() {
    copying = copying.then(async () => {
      if (!store) return null;  // a drive that is not kept: the save counts in memory
      try {
        await store.writeAll(FS);
        window.space4Page.persisted++;
        return null;
      } catch (error) {
        // Put back as the store holds it, so that the failed save is not found by a load
        // either, as on a disk.
        try { await store.restore(FS); } catch (e) { /* the store is gone: the drive stays */ }
        return error;
      }
    });
    return copying;
  }
  // A copy that the game does not wait for (a directory or an empty file it made).
  function persistDriveC() {
    copyDriveC().then((error) => {
      if (error) tell('The saved game could not be kept in this browser: ' + error.message);
    });
  }

  // Backups of the saved game: out as a file, and in from one, checked as the game checks it
  // when it loads (its first record, the marker, says whether it holds a game at all).
  const savedGame = () => {
    try { return FS.readFile(kSavePath); } catch (e) { return null; }
  };
  const holdsGame = (bytes) => bytes.length >= 2 && (bytes[0] | bytes[1]) !== 0;
  button('export', () => {
    const bytes = window.FS && savedGame();
    if (!bytes || !holdsGame(bytes)) { tell('There is no saved game to export yet: press 2 in the game to save one.'); return; }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = 'SAVE.GAM';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10_000);
    tell('The saved game is exported as SAVE.GAM.');
  });
  const importFile = document.getElementById('import-file');
  button('import', () => importFile.click());
  importFile.addEventListener('change', async () => {
    const file = importFile.files[0];
    importFile.value = '';
    if (file) tell(await importSave(file.name, new Uint8Array(await file.arrayBuffer())));
  });
  // Gives what the player is told.
  async function importSave(name, bytes) {
    if (!window.FS) return `${name} is not imported: the game has not started yet.`;
    if (bytes.length > kLargestSave) return `${name} is not a saved game: it is ${bytes.length} bytes long, and a saved game is under ${kLargestSave}.`;
    if (!holdsGame(bytes)) return `${name} is not a saved game: it holds no game (its first record is 0).`;
    const temporary = kDriveC + '/vellicor/kestrium/.save.gam-import.tmp';
    try {
      FS.mkdirTree(kDriveC + '/vellicor/kestrium');
      FS.writeFile(temporary, bytes);
      FS.rename(temporary, kSavePath);
    } catch (e) {
      try { FS.unlink(temporary); } catch (ignored) { /* never made */ }
      return `${name} is not imported: drive C: has no room for it where the saved game goes.`;
    }
    const error = await copyDriveC();
    if (error) {
      return `${name} is not imported: this browser could not keep it (` +
             (error.name === 'QuotaExceededError' ? 'its storage for the page is full' : error.message) + ').';
    }
    return `${name} is on drive C: now; press 1 in the game to load it.`;
  }

  window.space4Page = {
    showRows(rgba, first, count) {
      picture.data.set(rgba, first * 640 * 4);
      context.putImageData(picture, 0, 0, 0, first, 640, count);
    },
    // The canvas's 640x480 RGBA bytes, as shown (tests and measurements read them here: a canvas
    // handed to an OffscreenCanvas cannot be read itself).
    pixels() { return context.getImageData(0, 0, 640, 480).data; },
    parameter(name) { return params.get(name); },
    // The key script to type first: the address's, or one the page was given by code running
    // in it (window.space4Keys, set before the page's scripts run: tests and tools), which
    // alone may type on the kept drive C:.
    keyScript() { return params.has('keys') ? params.get('keys') : window.space4Keys ?? null; },
    scriptDone() { document.title += ' script done'; },
    tell,
    toggleFullscreen,
    audio,
    // 0..100, as the desktop's volume setting; 0 while muted.
    volume() { return prefs.get('muted') ? 0 : prefs.get('volume'); },
    pauseWanted() { return paused || (document.hidden && prefs.get('pause-when-hidden')); },
    persistDriveC,
    keepDriveC: copyDriveC,
    importSave,
    persisted: 0,  // copies of drive C: made to IndexedDB so far
    speech,
  };

  function stop(text) {
    document.body.classList.add('running');  // the bar goes
    note(text);
  }

  // Where drive C: lives: a key script from the address plays on a drive of its own (a link
  // must not type into the player's game); a browser that keeps no data gets one that lasts
  // while the page is open.
  async function openDriveC() {
    if (params.has('keys')) {
      note('This key script from the address plays on a drive C: of its own, which is thrown away: your saved game is not touched.');
      return new Map();
    }
    try {
      store = await Space4DriveStore.open(kDriveC);
      return await store.readAll();
    } catch (error) {
      store = null;
      note('This browser keeps no data for this page (' + (error.message || error) + '), so drive C: lasts only while ' +
           'the page is open: a saved game is lost when it closes. Export it to keep it.');
      return new Map();
    }
  }

  function loadGame(records) {
    window.Module = {
      canvas,
      preRun: [() => {
        FS.mkdir(kDriveC);
        Space4DriveStore.fill(FS, kDriveC, records);
      }],
      // The data file's download, the largest part.
      setStatus(text) {
        const m = /\((\d+)\/(\d+)\)/.exec(text);
        if (m) progress.value = Number(m[1]) / Number(m[2]);
      },
      onRuntimeInitialized() {
        document.body.classList.add('running');
        fit();
      },
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
    };
    const script = document.createElement('script');
    script.src = 'space4.js';
    script.onerror = () => stop('The game could not be loaded from the server. Reload the page to try again.');
    document.body.appendChild(script);
  }

  function offerOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    const hadWorker = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.register('sw.js').catch(() => { /* the page works without */ });
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (hadWorker) note('A new version of the game is installed: it starts at the next reload.');
    });
  }

  // Without WebAssembly (switched off, as in a lockdown mode) the game cannot run at all.
  if (typeof WebAssembly !== 'object') {
    stop('This browser runs no WebAssembly (it may be switched off, as in a lockdown mode), and the game needs it. ' +
         'Allow WebAssembly for this site, or use another browser.');
    return;
  }
  if (!bare) {
    space4Controls.setUpTouch();
    space4Controls.setUpGamepads(() => document.body.classList.add('gamepad'));
  }
  fit();
  offerOffline();
  openDriveC().then(loadGame);
})();
