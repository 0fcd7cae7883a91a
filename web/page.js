// The page around the module: the canvas and its scaling, full screen and the
// page's other keys, the start and play-again screens, the speaker's audio
// context and its worklet, and the data files. Other scripts add to it through
// Module.page: its events ('state', 'gesture', 'frame', 'drawn') and its keys.
'use strict';
/* global Replays */

const dataFiles = ['tovkel01.dat', 'tovkel02.dat'];

// A task after ms milliseconds. The game's waits follow one another from inside
// timer tasks, where setTimeout would clamp a short wait to 4 ms; a scheduled
// task is not clamped.
const later = (typeof scheduler !== 'undefined' && scheduler.postTask)
  ? (task, ms) => { scheduler.postTask(task, {delay: ms}); }
  : (task, ms) => { setTimeout(task, ms); };

// The speaker: an audio context whose worklet runs the synthesiser
// (speaker_synth.wasm) on the changes the module posts, each for a context frame.
class Speaker {
  constructor() {
    this.context = null;
    this.node = null;
  }

  // Called on the player's gesture: browsers start audio only then.
  async start() {
    if (!this.context) {
      try {
        this.context = new AudioContext({latencyHint: 'interactive', sampleRate: 48000});
      } catch (e) {
        this.context = new AudioContext({latencyHint: 'interactive'});  // a browser that cannot resample
      }
      const synth = fetch('speaker_synth.wasm').then((response) => {
        if (!response.ok)
          throw new Error('cannot read speaker_synth.wasm (' + response.status + ')');
        return response.arrayBuffer();
      });
      const [bytes] = await Promise.all([synth, this.context.audioWorklet.addModule('speaker_worklet.js')]);
      this.node = new AudioWorkletNode(this.context, 'speaker-output', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1], processorOptions: {synth: bytes},
      });
      this.node.connect(this.context.destination);
    }
    await this.context.resume();
  }

  // The frames the context has rendered so far.
  frames() { return Math.round(this.context.currentTime * this.context.sampleRate); }

  // The speaker changes to divisor (0 is off) at context frame `at`; t is the change's stamp.
  change(t, at, divisor) { this.node.port.postMessage([at, divisor]); }
}

class Page extends EventTarget {
  constructor() {
    super();
    this.canvas = document.getElementById('screen');
    this.box = document.getElementById('box');
    this.overlay = document.getElementById('overlay');
    this.speaker = new Speaker();
    this.replays = new Replays(this);  // replay.js
    this.source = document.createElement('canvas');  // the frame at its own size
    this.frame = null;    // the latest frame, as the module last showed it
    this.fresh = false;   // ... and not drawn yet
    this.drawPending = false;
    this.state = 'loading';
    // The page's own keys, pressed without modifiers: the game never sees them.
    this.keys = {KeyF: () => this.toggleFullscreen()};
    addEventListener('resize', () => this.fit());
    document.addEventListener('fullscreenchange', () => this.fit());
    document.getElementById('fullscreen').addEventListener('click', () => this.toggleFullscreen());
    addEventListener('keydown', (e) => {
      if (this.ownsKey(e) && !e.repeat)
        this.keys[e.code]();
    }, true);
    this.fit();
  }

  // Whether a key press (a KeyboardEvent, or its code and modifiers) is the page's.
  ownsKey(e) {
    return Object.prototype.hasOwnProperty.call(this.keys, e.code)
      && !e.shiftKey && !e.ctrlKey && !e.altKey && !e.metaKey;
  }

  emit(type, detail) { this.dispatchEvent(new CustomEvent(type, {detail: detail})); }

  setState(state) {
    this.state = state;
    document.body.dataset.state = state;
    this.emit('state', state);
  }

  // The game's waits, each one timer task. Timers count whole milliseconds and
  // would fire up to one early: rounded up, they wake once, at most that late.
  sleepUntil(deadline, wake) { later(wake, Math.max(0, Math.ceil(deadline - performance.now()))); }

  waitForPlayer(again, wake) {
    const text = this.replays.startText(again)
      || (again ? 'play again: click or press a key' : 'click or press a key to play');
    this.overlay.textContent = text;
    this.overlay.hidden = false;
    this.setState(again ? 'over' : 'ready');
    const go = (e) => {
      if (e.type === 'keydown' && (e.repeat || this.ownsKey(e)))
        return;
      removeEventListener('keydown', go, true);
      this.overlay.removeEventListener('click', go);
      this.replays.choose(e);
      this.emit('gesture', performance.now());
      this.speaker.start().then(() => {
        this.overlay.hidden = true;
        this.setState('playing');
        wake();
      }, (error) => console.error('cannot start the audio: ' + error));
    };
    addEventListener('keydown', go, true);
    this.overlay.addEventListener('click', go);
  }

  // The moment the game's poll of port 3DAh saw a retrace begin, in the mode shown.
  frameSeen(t, mode) { this.emit('frame', {t: t, mode: mode}); }

  // A frame from the module, as it stands now; drawn at the next animation frame
  // if it differs from the last one.
  show(rgba, width, height) {
    if (this.frame && this.frame.width === width && this.frame.height === height) {
      if (same(this.frame.data, rgba))
        return;
    } else {
      this.frame = new ImageData(width, height);
    }
    this.frame.data.set(rgba);
    this.fresh = true;
    if (!this.drawPending) {
      this.drawPending = true;
      requestAnimationFrame(() => this.draw());
    }
  }

  draw() {
    this.drawPending = false;
    if (!this.fresh)
      return;
    this.fresh = false;
    if (this.source.width !== this.frame.width || this.source.height !== this.frame.height) {
      this.source.width = this.frame.width;
      this.source.height = this.frame.height;
    }
    this.source.getContext('2d').putImageData(this.frame, 0, 0);
    this.paint();
    this.emit('drawn', performance.now());
  }

  // The 4:3 picture at the largest size the page has room for.
  fit() {
    const room = this.box.getBoundingClientRect();
    let width = Math.floor(Math.min(room.width, room.height * 4 / 3));
    width = Math.max(4, width - width % 4);
    const height = width * 3 / 4;
    this.canvas.style.width = width + 'px';
    this.canvas.style.height = height + 'px';
    if (this.frame)
      this.paint();
  }

  // Sharp, then smooth: the canvas holds the frame nearest-neighbour at the largest
  // whole multiple of its size that fits the canvas's 4:3 box on the page, and the
  // browser fits that smoothly (bilinear, as the desktop's GL does) off the main thread.
  paint() {
    const ratio = window.devicePixelRatio || 1;
    const w = parseFloat(this.canvas.style.width) * ratio, h = parseFloat(this.canvas.style.height) * ratio;
    const k = Math.max(1, Math.min(Math.floor(w / this.source.width), Math.floor(h / this.source.height)));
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
      this.box.requestFullscreen().catch(() => {});
  }

  async loadData() {
    Module.FS.mkdir('/data');
    for (const name of dataFiles) {
      const response = await fetch(name);
      if (!response.ok)
        throw new Error('cannot read ' + name + ' (' + response.status + ')');
      Module.FS.writeFile('/data/' + name, new Uint8Array(await response.arrayBuffer()));
    }
  }
}

// Whether two frames' bytes are the same, four at a time where both are aligned.
function same(a, b) {
  if (a.length !== b.length)
    return false;
  if (a.byteOffset % 4 === 0 && b.byteOffset % 4 === 0) {
    a = new Uint32Array(a.buffer, a.byteOffset, a.length / 4);
    b = new Uint32Array(b.buffer, b.byteOffset, b.length / 4);
  }
  for (let i = 0; i < a.length; ++i) {
    if (a[i] !== b[i])
      return false;
  }
  return true;
}

// The module's glue declares it again with var, so it must be one too.
// eslint-disable-next-line no-var
var Module = {
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
  preRun: [() => {
    Module.addRunDependency('data');
    Module.page.loadData().then(() => Module.removeRunDependency('data'), (error) => {
      Module.page.overlay.textContent = error.message;
      Module.page.setState('failed');
      console.error(error.message);
    });
  }],
};
Module.page = new Page();
