// The page around the module: the canvas and its scaling, full screen, the
// start and play-again screens, the audio context and its worklet, and what
// the tests and the benchmark read (snake.*). Beside it: loading.js (the files),
// unseen.js (the clock that stops while hidden), touch.js and gamepad.js.
'use strict';

// The game's three keys by USB usage, as the touch and gamepad code press them.
const gameKeys = {left: 20, right: 47, esc: 41};  // q, the key right of P, Esc

class Audio {
  constructor() {
    this.context = null;
    this.node = null;
    this.recorded = [];
    this.recording = false;
    this.changes = [];   // [stamp ms, context frame] of each speaker change, while recording
    this.heard = [];     // [context frame, performance.now() when the block came back], while recording
    this.playedWaiter = null;
    this.lateChanges = 0;  // changes that came after their frame was rendered
    this.lateSamples = 0;  // samples the worklet got after it had played their frames (as silence)
    this.ready = false;    // the context runs: the module's speaker joins then
  }

  // Called on the player's gesture: browsers start audio only then.
  async start() {
    if (!this.opened) this.opened = this.open();
    await this.opened;
    await this.context.resume();
    this.ready = true;
  }

  // The context and its worklet, once.
  async open() {
    try {
      this.context = new AudioContext({latencyHint: 'interactive', sampleRate: 48000});
    } catch (e) {
      this.context = new AudioContext({latencyHint: 'interactive'});  // a browser that cannot resample
    }
    await this.context.audioWorklet.addModule('speaker_worklet.js');
    this.node = new AudioWorkletNode(this.context, 'speaker-output',
                                     {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1]});
    this.node.port.onmessage = (e) => {
      this.lateSamples = e.data.late;
      this.recorded.push(e.data);
      this.heard.push([e.data.first, performance.now()]);
      const w = this.playedWaiter;
      if (w && e.data.first + e.data.samples.length >= w.frame) {
        this.playedWaiter = null;
        w.resolve();
      }
    };
    this.node.connect(this.context.destination);
  }

  // A hidden tab is silent; its sound goes on when it is seen again, where it stopped.
  seen(visible) {
    if (!this.context) return;
    if (visible) this.context.resume().catch(() => {});
    else this.context.suspend().catch(() => {});
  }

  // Resolves once the worklet has played `extra` seconds past the last speaker change.
  settled(extra) {
    const last = this.changes.length ? this.changes[this.changes.length - 1][1] : 0;
    return new Promise((resolve) => { this.playedWaiter = {frame: last + extra * this.context.sampleRate, resolve: resolve}; });
  }

  post(first, samples) { this.node.port.postMessage({first: first, samples: samples}, [samples.buffer]); }
  changed(t, at, late) {
    if (this.recording) this.changes.push([t, at]);
    if (late) ++this.lateChanges;
  }

  // Resolves when recording starts (or stops), once the context runs.
  async record(on) {
    await this.start();
    this.recording = on;
    this.recorded = [];
    this.heard = [];
    this.changes = [];
    this.node.port.postMessage({record: on});
  }

  // What the worklet played since record(true), as 16-bit samples in base64.
  played() {
    let n = 0;
    for (const b of this.recorded) n += b.samples.length;
    const pcm = new Int16Array(n);
    let i = 0;
    for (const b of this.recorded)
      for (const s of b.samples) pcm[i++] = Math.max(-32768, Math.min(32767, Math.round(s * 32768)));
    let text = '';
    const bytes = new Uint8Array(pcm.buffer);
    for (let j = 0; j < bytes.length; j += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(j, j + 0x8000));
    return {rate: this.context.sampleRate, first: this.recorded.length ? this.recorded[0].first : 0, pcm: btoa(text)};
  }
}

class Page {
  constructor() {
    this.canvas = document.getElementById('screen');
    this.box = document.getElementById('box');
    this.overlay = document.getElementById('overlay');
    this.audio = new Audio();
    this.clock = new UnseenClock();
    this.clock.listeners.push((hidden) => this.audio.seen(!hidden));
    this.source = document.createElement('canvas');  // the frame at its own size
    this.pending = null;      // the latest frame, not yet drawn if fresh
    this.fresh = false;
    this.framePending = false;
    this.state = 'loading';
    this.waiters = [];
    this.framesSeen = [];     // performance.now() of each retrace the game saw begin
    this.frameWaiters = [];
    this.framesDrawn = [];    // performance.now() of each animation frame that drew one
    this.readyAt = null;      // when the start screen could take the player's key
    this.gestureAt = null;
    this.hop = new MessageChannel();  // a task without setTimeout's 4 ms clamp
    this.hop.port1.onmessage = () => this.hopped();
    this.hopMs = 1;  // how long before a precise deadline setTimeout hands over to the hops
    this.hopDeadline = 0;
    this.hopWake = null;
    addEventListener('resize', () => this.fit());
    document.addEventListener('fullscreenchange', () => this.fit());
    for (const button of document.querySelectorAll('.fullscreen'))
      button.addEventListener('click', () => this.toggleFullscreen());
    addEventListener('keydown', (e) => {
      if (e.code === 'KeyF' && !e.shiftKey && !e.ctrlKey && !e.altKey && !e.metaKey && !e.repeat && this.focus.hasKeys())
        this.toggleFullscreen();
    });
    this.focus = new GameFocus(this.box, document.getElementById('hint'));
    this.start = null;  // on the start and play-again screens: begins the game
    this.fit();
  }

  setState(state) {
    this.state = state;
    if (state === 'ready') this.readyAt = performance.now();
    document.body.dataset.state = state;
    const ready = this.waiters.filter((w) => w.state === state);
    this.waiters = this.waiters.filter((w) => w.state !== state);
    for (const w of ready) w.resolve(state);
  }

  // Resolves when the page reaches the state (the tests wait on this).
  when(state) {
    if (this.state === state) return Promise.resolve(state);
    return new Promise((resolve) => this.waiters.push({state: state, resolve: resolve}));
  }

  // The game's waits: setTimeout for the bulk (it may fire a millisecond or so
  // late, and no sooner than 4 ms once nested), then for a precise wake message
  // hops, which are not clamped, for the last stretch.
  // The deadlines are on the page's clock, which stops while the tab is hidden:
  // a wake due then waits until the tab is seen.
  sleepUntil(deadline, precise, wake) {
    if (this.clock.hidden) {
      this.clock.whenSeen(() => this.sleepUntil(deadline, precise, wake));
      return;
    }
    const left = deadline - this.clock.now();
    if (!precise) {
      setTimeout(() => this.clock.whenSeen(wake), Math.max(0, left));
      return;
    }
    if (left > 4 + this.hopMs) {
      setTimeout(() => this.sleepUntil(deadline, precise, wake), left - this.hopMs);
      return;
    }
    this.hopDeadline = deadline;
    this.hopWake = wake;
    this.hop.port2.postMessage(0);
  }

  hopped() {
    if (this.clock.hidden) {
      this.clock.whenSeen(() => this.hop.port2.postMessage(0));
      return;
    }
    if (this.clock.now() < this.hopDeadline) {
      this.hop.port2.postMessage(0);
      return;
    }
    const wake = this.hopWake;
    this.hopWake = null;
    wake();
  }

  waitForPlayer(again, wake) {
    const text = again ? 'play again: click or press a key' : 'click or press a key to play';
    this.overlay.textContent = text;
    this.overlay.hidden = false;
    this.setState(again ? 'over' : 'ready');
    // A key starts only while the game's area has the keys, the tab is seen and
    // no Ctrl, Alt or Meta is held (Ctrl+T, Alt+Tab are for the browser); Tab
    // moves the focus on and F is full screen.
    const go = (e) => {
      if (e.type === 'keydown' && (e.repeat || e.code === 'KeyF' || e.code === 'Tab' || e.ctrlKey || e.altKey || e.metaKey
                                   || document.hidden || !this.focus.hasKeys()))
        return;
      begin();
    };
    const begin = () => {
      removeEventListener('keydown', go, true);
      this.overlay.removeEventListener('click', begin);
      this.start = null;
      this.gestureAt = performance.now();
      this.focus.take();
      // The text screen and the fade are silent: the game starts now, the speaker when its context runs.
      this.audio.start().catch((error) => console.error('cannot start the audio: ' + error));
      this.overlay.hidden = true;
      this.setState('playing');
      setTimeout(wake);  // after this event: the game's own keyboard must not see the key that started it
    };
    this.start = begin;
    addEventListener('keydown', go, true);
    this.overlay.addEventListener('click', begin);
  }

  // One press of a game key from touch or a gamepad, as the keyboard gives it.
  press(name) {
    if (this.state === 'playing') Module._web_pc_press(gameKeys[name]);
  }

  // The game's frames: the retraces it waited for in the 320x200 mode (the fades wait for them too).
  frameSeen(t, mode) {
    if (mode === 0x13) {
      this.framesSeen.push(t);
      for (const w of this.frameWaiters.filter((w) => this.framesSeen.length >= w.count)) w.resolve(t);
      this.frameWaiters = this.frameWaiters.filter((w) => this.framesSeen.length < w.count);
    }
  }

  // Resolves when the game has shown `count` frames since the page was loaded.
  whenFrames(count) {
    if (this.framesSeen.length >= count) return Promise.resolve();
    return new Promise((resolve) => this.frameWaiters.push({count: count, resolve: resolve}));
  }

  // A frame from the module, as it stands now; drawn at the next animation frame.
  show(rgba, width, height) {
    if (!this.pending || this.pending.width !== width || this.pending.height !== height)
      this.pending = new ImageData(width, height);
    this.pending.data.set(rgba);
    this.fresh = true;
    if (!this.framePending) {
      this.framePending = true;
      requestAnimationFrame(() => this.draw());
    }
  }

  draw() {
    this.framePending = false;
    if (this.fresh) {
      this.fresh = false;
      this.source.width = this.pending.width;
      this.source.height = this.pending.height;
      this.source.getContext('2d').putImageData(this.pending, 0, 0);
      this.framesDrawn.push(performance.now());
    }
    this.paint();
  }

  // The 4:3 picture at the largest size the page has room for.
  fit() {
    const room = this.box.getBoundingClientRect();
    let width = Math.floor(Math.min(room.width, room.height * 4 / 3));
    width = Math.max(4, width - width % 4);
    const height = width * 3 / 4;
    this.canvas.style.width = width + 'px';
    this.canvas.style.height = height + 'px';
    this.paint();
  }

  // Sharp, then smooth: the canvas holds the frame nearest-neighbour at a whole
  // multiple of its size, and the browser fits that smoothly (bilinear, as the
  // desktop's GL does) to the canvas's 4:3 box on the page, off the main thread.
  // From 2x up the multiple is the largest that fits, and the fit enlarges a
  // little; below 2x (a small window, the text screen's 640x400) it is the
  // smallest at or above the box, and the fit shrinks it, so edges stay crisp.
  paint() {
    if (!this.framesDrawn.length) return;
    const ratio = window.devicePixelRatio || 1;
    const w = parseFloat(this.canvas.style.width) * ratio, h = parseFloat(this.canvas.style.height) * ratio;
    let k = Math.min(Math.floor(w / this.source.width), Math.floor(h / this.source.height));
    if (k < 2) k = Math.max(Math.ceil(w / this.source.width), Math.ceil(h / this.source.height));
    k = Math.max(1, k);
    if (this.canvas.width !== this.source.width * k || this.canvas.height !== this.source.height * k) {
      this.canvas.width = this.source.width * k;
      this.canvas.height = this.source.height * k;
    }
    const sharp = this.canvas.getContext('2d');
    sharp.imageSmoothingEnabled = false;
    sharp.drawImage(this.source, 0, 0, this.canvas.width, this.canvas.height);
  }

  toggleFullscreen() {
    if (document.fullscreenElement)
      document.exitFullscreen();
    else
      // on a touch screen the whole page, so that its Esc and full screen buttons stay beside the picture
      (document.body.classList.contains('touch') ? document.documentElement : this.box).requestFullscreen().catch(() => {});
  }

  failed(message) {
    this.overlay.textContent = message;
    this.setState('failed');
    console.error(message);
  }
}

var Module = {
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
};
Module.page = new Page();
var snake = Module.page;  // for the tests and the benchmark
loadSite(Module, (text) => { Module.page.overlay.textContent = text; }).catch((error) => Module.page.failed(error.message));
new TouchInput(Module.page);
new GamepadInput(Module.page);
// A site that loaded whole is kept for offline play.
Module.page.when('ready').then(() => {
  if ('serviceWorker' in navigator)
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn('no offline copy: ' + error));
});
