// The page's speaker: the audio context, and the worklet in it that sounds what
// the module's speaker does (speaker_worklet.js).
'use strict';
/* exported Speaker */

// The speaker: an audio context whose worklet runs the synthesiser
// (speaker_synth.wasm) on the changes the module posts, each for a context frame.
class Speaker {
  constructor() {
    this.context = null;
    this.node = null;
    this.ready = false;  // the context runs: the module's speaker joins then
    this.gain = 1;       // the player's volume (settings.js), applied in the worklet
  }

  // Called on the player's gesture (browsers start audio only then), and again
  // at a later one if that was too early (a touch's start, a gamepad's button).
  async start() {
    if (!this.opened)
      this.opened = this.open();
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
    const synth = fetch('speaker_synth.wasm').then((response) => {
      if (!response.ok)
        throw new Error('cannot read speaker_synth.wasm (' + response.status + ')');
      return response.arrayBuffer();
    });
    const [bytes] = await Promise.all([synth, this.context.audioWorklet.addModule('speaker_worklet.js')]);
    this.node = new AudioWorkletNode(this.context, 'speaker-output', {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1], processorOptions: {synth: bytes},
    });
    this.node.port.postMessage({gain: this.gain});
    this.node.connect(this.context.destination);
  }

  // The worklet's output scaled: 1 as the speaker is, 0 silent.
  setGain(gain) {
    this.gain = gain;
    if (this.node)
      this.node.port.postMessage({gain: gain});
  }

  // Power saving: a hidden tab's context does not render (the game, paused, is
  // silent); seen again, it renders on.
  seen(visible) {
    if (!this.context)
      return;
    (visible ? this.context.resume() : this.context.suspend()).catch(() => {});
  }

  // The frames the context has rendered so far.
  frames() { return Math.round(this.context.currentTime * this.context.sampleRate); }

  // The speaker changes to divisor (0 is off) at context frame `at`; t is the change's stamp.
  change(t, at, divisor) { this.node.port.postMessage([at, divisor]); }
}
