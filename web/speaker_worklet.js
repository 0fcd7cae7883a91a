// The speaker's output in the audio thread: plays each block the module posted
// at the context frame it was rendered for, silence where none is (a block that
// came late is dropped, not played late), and on request sends back what it played.
class SpeakerOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];
    this.recording = false;
    this.played = 0;  // the end of the last block played
    this.late = 0;
    this.port.onmessage = (e) => {
      if (e.data.record !== undefined) {
        this.recording = e.data.record;
        return;
      }
      this.late += Math.max(0, Math.min(this.played, e.data.first + e.data.samples.length) - e.data.first);
      this.blocks.push(e.data);
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const first = currentFrame, end = first + out.length;
    out.fill(0);
    while (this.blocks.length) {
      const block = this.blocks[0];
      const blockEnd = block.first + block.samples.length;
      const from = Math.max(block.first, first), to = Math.min(blockEnd, end);
      for (let f = from; f < to; ++f)
        out[f - first] = block.samples[f - block.first];
      if (blockEnd > end)
        break;
      this.blocks.shift();
    }
    this.played = end;
    if (this.recording)
      this.port.postMessage({first: first, samples: out.slice(), late: this.late});
    return true;
  }
}

registerProcessor('speaker-output', SpeakerOutput);
