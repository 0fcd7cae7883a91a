// An 800 Hz square wave at the speaker's level, a quantum at a time.
class Square extends AudioWorkletProcessor {
  constructor() {
    super();
    this.phase = 0;
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const step = 800 / sampleRate;
    for (let i = 0; i < out.length; ++i) {
      this.phase = (this.phase + step) % 1;
      out[i] = this.phase < 0.5 ? 0.25 : -0.25;
    }
    return true;
  }
}

registerProcessor('square', Square);
