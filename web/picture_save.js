// Save picture: the module's own frame (not the smoothed canvas) as a PNG at
// 4:3, 1600x1200, every source pixel the same size: 5x6 for the game's 320x200.
'use strict';
/* exported PictureSave */
/* global comfortButton, download */

const pictureWidth = 1600;
const pictureHeight = 1200;

class PictureSave {
  constructor(page) {
    this.page = page;
    this.button = comfortButton(page, document.getElementById('comforts'), 'save-picture', 'Save picture',
                                () => this.save());
  }

  // The frame shown now, enlarged nearest-neighbour; null before the first.
  canvas() {
    const frame = this.page.frame;
    if (!frame)
      return null;
    const out = new ImageData(pictureWidth, pictureHeight);
    const from = new Uint32Array(frame.data.buffer, frame.data.byteOffset, frame.width * frame.height);
    const to = new Uint32Array(out.data.buffer);
    const columns = new Int32Array(pictureWidth);
    for (let x = 0; x < pictureWidth; ++x)
      columns[x] = Math.floor(x * frame.width / pictureWidth);
    for (let y = 0; y < pictureHeight; ++y) {
      const row = Math.floor(y * frame.height / pictureHeight) * frame.width;
      const at = y * pictureWidth;
      for (let x = 0; x < pictureWidth; ++x)
        to[at + x] = from[row + columns[x]];
    }
    const canvas = document.createElement('canvas');
    canvas.width = pictureWidth;
    canvas.height = pictureHeight;
    canvas.getContext('2d').putImageData(out, 0, 0);
    return canvas;
  }

  png() {
    const canvas = this.canvas();
    if (!canvas)
      return Promise.resolve(null);
    return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
  }

  async save() {
    const blob = await this.png();
    if (!blob)
      return;
    download(blob, '', 'png');
  }
}
