// Who has the page's keys: the game's area (#box) while it has the focus. A
// click or touch on it gives it the keys; while they are elsewhere (Tab moved
// them, another window has them) the page says "click to play". The page's
// buttons never take the focus from a click, so Space or Enter never does two things.
'use strict';
/* exported GameFocus */

class GameFocus {
  constructor(area, hint) {
    this.area = area;
    this.hint = hint;
    this.windowFocused = true;
    area.addEventListener('focus', () => this.update());
    area.addEventListener('blur', () => this.update());
    addEventListener('blur', () => { this.windowFocused = false; this.update(); });
    addEventListener('focus', () => { this.windowFocused = true; this.update(); });
    for (const button of document.querySelectorAll('button')) {
      button.addEventListener('mousedown', (e) => e.preventDefault());
      // a pointer's click gives the keys back; Space on a button Tab moved to leaves them there
      button.addEventListener('click', (e) => {
        if (e.detail > 0)
          this.take();
      });
    }
    this.take();
  }

  hasKeys() { return document.activeElement === this.area; }

  take() { this.area.focus({preventScroll: true}); }

  update() { this.hint.hidden = this.hasKeys() && this.windowFocused; }
}
