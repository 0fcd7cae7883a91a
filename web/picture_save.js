// Save picture: the module's own picture (not the smoothed canvas) as the PNG
// the desktop's Print saves, made by the module.
'use strict';
/* exported PictureSave */
/* global comfortButton, download */

class PictureSave {
  constructor(page) {
    this.page = page;
    this.button = comfortButton(page, document.getElementById('comforts'), 'save-picture', 'Save picture',
                                () => this.save());
    this.bytes = null;
  }

  // The module's answer to web_picture_png, at once.
  made(bytes) { this.bytes = bytes; }

  // The PNG of the picture shown now; null between games.
  png() {
    this.bytes = null;
    Module._web_picture_png();
    return this.bytes && new Blob([this.bytes], {type: 'image/png'});
  }

  save() {
    const blob = this.png();
    if (blob)
      download(blob, '', 'png');
  }
}
