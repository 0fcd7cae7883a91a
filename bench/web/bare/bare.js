// The platform's minimum for the page's job, for the web benchmark to measure the
// game against: a 320x200 canvas shown at 640x480, a new image drawn into it 14
// times a second, and a square wave from an AudioWorklet, from the player's key on.
'use strict';

const canvas = document.getElementById('screen');
const context = canvas.getContext('2d');
const image = new ImageData(canvas.width, canvas.height);
const pixels = new Uint32Array(image.data.buffer);
let frame = 0;

// A bar that moves a pixel each frame, so every image differs from the last.
function draw() {
  pixels.fill(0xff000000);
  const x = frame++ % canvas.width;
  for (let y = 0; y < canvas.height; ++y)
    pixels[y * canvas.width + x] = 0xff00ff00;
  context.putImageData(image, 0, 0);
}

async function start() {
  const audio = new AudioContext({latencyHint: 'interactive', sampleRate: 48000});
  await audio.audioWorklet.addModule('square_worklet.js');
  const node = new AudioWorkletNode(audio, 'square', {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1]});
  node.connect(audio.destination);
  await audio.resume();
  setInterval(draw, 1000 / 14);
  document.body.dataset.state = 'playing';
}

// Resolves once it plays (the benchmark waits on this).
/* exported started */
const started = new Promise((resolve) => addEventListener('keydown', () => resolve(start()), {once: true}));
