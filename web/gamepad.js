// Gamepads by the Gamepad API's standard mapping: the d-pad's left or the left
// shoulder is one press of the left turn key, the d-pad's right or the right
// shoulder one of the right turn key, Back/Select is Esc, and Start or A starts
// and plays again; in play Start pauses. Read at each animation frame (none while the tab is hidden)
// from when the browser says a pad is there (at its first press) until none is.
// Until a pad has been seen, only the start and play-again screens listen for
// one: a browser reads its pads itself (a few points of CPU) for as long as a
// page listens, so a game played without one costs nothing for them. Once one
// has been seen the page listens all the time, so a pad player's pads come and
// go mid-game too; a keyboard player's first pad, plugged in during a game,
// joins at the next screen.
'use strict';
/* exported GamepadInput */

const padButtons = {left: [14, 4], right: [15, 5], esc: [8], start: [9, 0]};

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
    page.addEventListener('state', (e) => {
      if (this.seen || e.detail === 'ready' || e.detail === 'over')
        addEventListener('gamepadconnected', connected);
      else
        removeEventListener('gamepadconnected', connected);
    });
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
      for (const [action, indices] of Object.entries(padButtons)) {
        for (const i of indices) {
          if (now[i] && !(before && before[i]))
            this.pressed(action, i);
        }
      }
    }
    for (const index of this.held.keys()) {
      if (!present.has(index))
        this.held.delete(index);  // unplugged
    }
    this.polling = present.size > 0;
    if (this.polling)
      requestAnimationFrame(() => this.poll());
  }

  pressed(action, button) {
    if (action === 'start') {
      if (this.page.start) {
        this.page.focus.take();
        this.page.start();
      } else if (this.page.state === 'playing' && button === 9) {
        this.page.pause.toggle();  // in play, Start pauses and goes on (comforts.js)
      }
    } else {
      this.page.press(action);
    }
  }
}
