// The speaker in the audio thread: the desktop's synthesiser (speaker_synth.wasm,
// from machine/common/speaker_synth.cpp, handed over by the page as bytes) takes
// each change the module posts, [context frame, divisor], and renders every quantum.
class SpeakerOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const module = new WebAssembly.Module(options.processorOptions.synth);
    this.synth = new WebAssembly.Instance(module, {}).exports;
    if (this.synth._initialize)
      this.synth._initialize();  // the module's static constructors
    const at = this.synth.synth_start(sampleRate);
    this.block = new Int16Array(this.synth.memory.buffer, at, this.synth.synth_block_size());
    this.rendered = 0;  // the end of the last quantum rendered
    this.late = 0;      // changes that came after their frame was rendered: sounded at once
    this.gain = 1;      // the player's volume: 0.5 is half the amplitude
    this.port.onmessage = (e) => {
      if (e.data === 'late') {
        this.port.postMessage({late: this.late});
        return;
      }
      if (e.data.gain !== undefined) {
        this.gain = e.data.gain;
        return;
      }
      const [frame, divisor] = e.data;
      if (frame < this.rendered)
        ++this.late;
      this.synth.synth_post(frame, divisor);
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    this.synth.synth_render(out.length, currentFrame);
    const scale = this.gain / 32768;
    for (let i = 0; i < out.length; ++i)
      out[i] = this.block[i] * scale;
    this.rendered = currentFrame + out.length;
    return true;
  }
}

registerProcessor('speaker-output', SpeakerOutput);
