// Who has the page's keys: the game's area (#box) while it has the focus. A
// click or touch on it gives it the keys; while they are elsewhere (Tab moved
// them, another window has them) the page says "click to play", and in play
// the game stands paused (pauses.js) until they come back. The page's buttons
// never take the focus from a click, so Space or Enter never does two things.
'use strict';
/* exported GameFocus */

class GameFocus extends EventTarget {
  // playing: whether a game is under way, which the keys' loss pauses
  constructor(area, hint, playing) {
    super();
    this.area = area;
    this.hint = hint;
    this.playing = playing;
    this.windowFocused = true;
    this.lacking = false;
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

  // In play, and the keys elsewhere: the game stands.
  lacksKeys() { return this.playing() && !(this.hasKeys() && this.windowFocused); }

  take() { this.area.focus({preventScroll: true}); }

  // Called on a change of focus and of the page's state.
  update() {
    this.hint.hidden = this.hasKeys() && this.windowFocused;
    this.hint.textContent = this.playing() ? 'paused: click to play' : 'click to play';
    const lacking = this.lacksKeys();
    if (lacking !== this.lacking) {
      this.lacking = lacking;
      this.dispatchEvent(new Event('keys'));
    }
  }
}
