// What the tests and the benchmark read of the page (window.snake): its states,
// the frames the game saw and drew, and the speaker as the worklet played it.
// browser.py injects this into every document before the page's own scripts, so
// a player's page has none of it.
'use strict';

// The tap in the audio thread: what the speaker's node played, quantum by quantum.
function tapWorklet() {
  class SpeakerTap extends AudioWorkletProcessor {
    constructor() {
      super();
      this.recording = false;
      this.port.onmessage = (e) => { this.recording = e.data; };
    }

    process(inputs) {
      const input = inputs[0][0];
      if (this.recording && input)
        this.port.postMessage({first: currentFrame, samples: input.slice()});
      return true;
    }
  }
  registerProcessor('speaker-tap', SpeakerTap);
}

class SpeakerRecorder {
  constructor(speaker) {
    this.speaker = speaker;
    this.tap = null;
    this.recording = false;
    this.recorded = [];  // the blocks played since record(true)
    this.changes = [];   // [stamp ms, context frame] of each speaker change, while recording
    this.heard = [];     // [context frame, performance.now() when the block came back], while recording
    this.playedWaiter = null;
    const change = speaker.change.bind(speaker);
    speaker.change = (t, at, divisor) => {
      if (this.recording)
        this.changes.push([t, at]);
      change(t, at, divisor);
    };
  }

  get context() { return this.speaker.context; }

  async connect() {
    await this.speaker.start();  // the game may be ahead of its audio context
    const source = '(' + tapWorklet.toString() + ')();';
    const url = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
    await this.context.audioWorklet.addModule(url);
    this.tap = new AudioWorkletNode(this.context, 'speaker-tap',
                                    {numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [1]});
    this.tap.port.onmessage = (e) => {
      this.recorded.push(e.data);
      this.heard.push([e.data.first, performance.now()]);
      const w = this.playedWaiter;
      if (w && e.data.first + e.data.samples.length >= w.frame) {
        this.playedWaiter = null;
        w.resolve();
      }
    };
    this.speaker.node.connect(this.tap);
    this.tap.connect(this.context.destination);  // silent: it is pulled, and plays nothing itself
  }

  async record(on) {
    if (!this.tap)
      await this.connect();
    this.recording = on;
    this.recorded = [];
    this.heard = [];
    this.changes = [];
    this.tap.port.postMessage(on);
  }

  // Resolves once the worklet has played `extra` seconds past the last speaker change.
  settled(extra) {
    const last = this.changes.length ? this.changes[this.changes.length - 1][1] : 0;
    return new Promise((resolve) => {
      this.playedWaiter = {frame: last + extra * this.context.sampleRate, resolve: resolve};
    });
  }

  // The changes the worklet got after their frame was rendered (it sounded them at once).
  late() {
    const port = this.speaker.node.port;
    return new Promise((resolve) => {
      const answer = (e) => {
        if (e.data.late !== undefined) {
          port.removeEventListener('message', answer);
          resolve(e.data.late);
        }
      };
      port.addEventListener('message', answer);
      port.start();
      port.postMessage('late');
    });
  }

  // What the worklet played since record(true), as 16-bit samples in base64.
  played() {
    let n = 0;
    for (const b of this.recorded)
      n += b.samples.length;
    const pcm = new Int16Array(n);
    let i = 0;
    for (const b of this.recorded) {
      for (const s of b.samples)
        pcm[i++] = Math.max(-32768, Math.min(32767, Math.round(s * 32768)));
    }
    let text = '';
    const bytes = new Uint8Array(pcm.buffer);
    for (let j = 0; j < bytes.length; j += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(j, j + 0x8000));
    const first = this.recorded.length ? this.recorded[0].first : 0;
    return {rate: this.context.sampleRate, first: first, pcm: btoa(text)};
  }
}

class PageHooks {
  constructor(page) {
    this.page = page;
    this.audio = new SpeakerRecorder(page.speaker);
    this.framesSeen = [];   // performance.now() of each retrace the game saw begin in the 320x200 mode
    this.retracesSeen = []; // and that retrace's number on the game's clock
    this.framesDrawn = [];  // performance.now() of each animation frame that drew one
    this.readyAt = null;    // when the start screen could take the player's key
    this.gestureAt = null;
    this.stateWaiters = [];
    this.frameWaiters = [];
    page.addEventListener('state', (e) => {
      if (e.detail === 'ready')
        this.readyAt = performance.now();
      for (const w of this.stateWaiters.filter((w) => w.state === e.detail))
        w.resolve(e.detail);
      this.stateWaiters = this.stateWaiters.filter((w) => w.state !== e.detail);
    });
    page.addEventListener('gesture', (e) => { this.gestureAt = e.detail; });
    page.addEventListener('drawn', (e) => this.framesDrawn.push(e.detail));
    page.addEventListener('frame', (e) => {
      if (e.detail.mode !== 0x13)
        return;
      this.framesSeen.push(e.detail.t);
      this.retracesSeen.push(e.detail.retrace);
      for (const w of this.frameWaiters.filter((w) => this.framesSeen.length >= w.count))
        w.resolve(e.detail.t);
      this.frameWaiters = this.frameWaiters.filter((w) => this.framesSeen.length < w.count);
    });
  }

  // Resolves when the page reaches the state.
  when(state) {
    if (this.page.state === state)
      return Promise.resolve(state);
    return new Promise((resolve) => this.stateWaiters.push({state: state, resolve: resolve}));
  }

  // Resolves once a touch or a pad's button can start a game on this screen.
  whenHandsStart() {
    return this.when(this.page.state === 'over' ? 'over' : 'ready').then(() => new Promise((resolve) => {
      const wait = () => {
        const left = this.page.handsFrom - performance.now();
        if (left <= 0)
          resolve();
        else
          setTimeout(wait, Math.ceil(left));
      };
      wait();
    }));
  }

  // Resolves when the game has shown `count` frames since the page was loaded.
  whenFrames(count) {
    if (this.framesSeen.length >= count)
      return Promise.resolve();
    return new Promise((resolve) => this.frameWaiters.push({count: count, resolve: resolve}));
  }
}

// The page's scripts run before the document is parsed to its end.
addEventListener('DOMContentLoaded', () => {
  if (typeof Module !== 'undefined' && Module.page)
    window.snake = new PageHooks(Module.page);
});
