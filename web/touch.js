// Touch: a new touch on the left half of the game's area (the picture and its
// letterbox) is one press of the left turn key, on the right half one of the
// right turn key; on the start and play-again screens a touch starts. A held
// touch does not repeat, the area neither scrolls nor zooms, and no pinch zooms the page.
'use strict';
/* exported TouchInput */

class TouchInput {
  constructor(page) {
    this.page = page;
    const area = page.box;
    area.addEventListener('touchstart', (e) => this.touched(e), {passive: false});
    for (const type of ['touchmove', 'touchend', 'touchcancel'])
      area.addEventListener(type, (e) => { if (!e.target.closest('button')) e.preventDefault(); }, {passive: false});
    // Browsers let a page start sound at a touch's end, not its start.
    area.addEventListener('touchend', () => {
      if (page.state === 'playing' && !page.speaker.ready)
        page.speaker.start().catch(() => {});
    });
    document.getElementById('esc').addEventListener('click', () => page.touched(0));
    // No pinch zooms the page anywhere, whatever a browser makes of touch-action
    // (Safari's gesture events are its pinch).
    document.addEventListener('touchmove', (e) => { if (e.touches.length > 1) e.preventDefault(); }, {passive: false});
    document.addEventListener('gesturestart', (e) => e.preventDefault());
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
