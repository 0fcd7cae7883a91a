// Gamepads by the Gamepad API's standard mapping: each new press of a button
// goes to the module, whose table (machine/common/pad_keys.h, the desktop's too)
// makes it a key: the d-pad's left or the left shoulder the left turn, the
// d-pad's right or the right shoulder the right turn, Back Esc, and Start or A
// starts and plays again (in play Start pauses and goes on), and Y watches a
// loaded replay. Read at each animation frame (none while the tab is hidden)
// from when the browser says a pad is there (at its first press) until none is.
// Until a pad has been seen, the page listens for one while it loads, on the
// start and play-again screens, and through the first seconds of a game begun
// by a click or a tap until a key or a touch steers it (the click may well be a
// pad player's, whose first press comes as the snake sets off): a browser reads its
// pads itself (a couple of points of one core) for as long as a page listens,
// so a game played without a pad pays for that at most those seconds. Once one
// has been seen the page listens all the time, so a pad player's pads come and
// go mid-game too.
'use strict';
/* exported GamepadInput */

// How long a game begun by a click or a tap listens for a first pad.
const firstPadMs = 10000;

class GamepadInput {
  constructor(page) {
    this.page = page;
    this.held = new Map();  // a pad's index: its buttons held at the last look
    this.polling = false;
    this.seen = false;  // a pad, this visit: listened for in play too from then on
    const connected = () => {
      this.seen = true;
      if (!this.polling) {
        this.polling = true;
        this.poll();
      }
    };
    this.steered = false;  // a key or a touch was used in this game, or its first seconds are over
    let young = null;  // the timer that ends those seconds
    const listen = () => {
      const state = page.state;
      const handGame = state === 'playing' && page.startedBy === 'hand' && !this.steered;
      this.listening = this.seen || state === 'loading' || state === 'ready' || state === 'over' || handGame;
      if (this.listening)
        addEventListener('gamepadconnected', connected);
      else
        removeEventListener('gamepadconnected', connected);
    };
    const steered = () => {
      if (page.state === 'playing' && !this.steered) {
        this.steered = true;
        listen();
      }
    };
    // A pad the browser told of before the page listened (a button pressed while
    // it loaded) is in navigator.getGamepads() alone: looked for whenever the page listens.
    const present = () => {
      const pads = navigator.getGamepads ? navigator.getGamepads() : [];
      if ([...pads].some((pad) => pad && pad.connected))
        connected();
    };
    page.addEventListener('state', (e) => {
      clearTimeout(young);
      if (e.detail === 'playing') {
        this.steered = false;
        young = setTimeout(steered, firstPadMs);
      }
      listen();
      if (this.listening)
        present();
    });
    listen();
    present();
    addEventListener('keydown', steered, true);
    page.box.addEventListener('touchstart', steered, true);
  }

  poll() {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    const present = new Set();
    for (const pad of pads) {
      if (!pad || !pad.connected || pad.mapping !== 'standard') continue;
      present.add(pad.index);
      const before = this.held.get(pad.index);
      const now = pad.buttons.map((b) => b.pressed);
      this.held.set(pad.index, now);
      now.forEach((down, i) => {
        if (down && !(before && before[i]))
          this.page.padPressed(i);
      });
    }
    for (const index of this.held.keys()) {
      if (!present.has(index))
        this.held.delete(index);  // unplugged
    }
    this.polling = present.size > 0;
    if (this.polling)
      requestAnimationFrame(() => this.poll());
  }
}
