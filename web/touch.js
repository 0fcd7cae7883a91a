// Touch: a new touch on the left half of the game's area (the picture and its
// letterbox) is one press of the left turn key, on the right half one of the
// right turn key; on the start and play-again screens a touch starts. A held
// touch does not repeat, and the area neither scrolls nor zooms (the rest of the
// page does, as any page). Browsers start sound at a touch's end (page.js).
'use strict';
/* exported TouchInput */

class TouchInput {
  constructor(page) {
    this.page = page;
    const area = page.box;
    area.addEventListener('touchstart', (e) => this.touched(e), {passive: false});
    for (const type of ['touchmove', 'touchend', 'touchcancel'])
      area.addEventListener(type, (e) => { if (!e.target.closest('button')) e.preventDefault(); }, {passive: false});
    document.getElementById('esc').addEventListener('click', () => page.touched(0));
    // No pinch zooms the game's area, whatever a browser makes of touch-action
    // (Safari's gesture events are its pinch); the rest of the page zooms.
    area.addEventListener('gesturestart', (e) => e.preventDefault());
    document.addEventListener('touchmove', (e) => {
      if (e.touches.length > 1 && [...e.touches].some((t) => area.contains(t.target)))
        e.preventDefault();
    }, {passive: false});
  }

  touched(e) {
    if (e.target.closest('button'))
      return;  // the area's own buttons: Esc and full screen
    e.preventDefault();  // no scroll, zoom or double-tap zoom, and no click after it
    this.show();
    this.page.focus.take();
    if (this.page.start) {
      this.page.start();
      return;
    }
    const box = this.page.box.getBoundingClientRect();
    for (const touch of e.changedTouches)
      this.page.touched(touch.clientX < box.left + box.width / 2 ? -1 : 1);
  }

  // The page says how to steer by touch once it knows there is touch: from the
  // start on a touch screen (index.html), else from the first touch.
  show() {
    if (document.body.classList.contains('touch')) return;
    document.body.classList.add('touch');
    this.page.fit();
  }
}
