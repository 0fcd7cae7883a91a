// Gamepads by the Gamepad API's standard mapping: the d-pad's left or the left
// shoulder is one press of the left turn key, the d-pad's right or the right
// shoulder one of the right turn key, Back/Select is Esc, and Start or A starts
// and plays again. Read at each animation frame (none while the tab is hidden);
// pads come and go while the page runs.
'use strict';
/* exported GamepadInput */

const padButtons = {left: [14, 4], right: [15, 5], esc: [8], start: [9, 0]};

class GamepadInput {
  constructor(page) {
    this.page = page;
    this.held = new Map();  // a pad's index and id: its buttons held at the last look
    addEventListener('gamepaddisconnected', (e) => this.held.delete(e.gamepad.index));
    requestAnimationFrame(() => this.poll());
  }

  poll() {
    requestAnimationFrame(() => this.poll());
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
            this.pressed(action);
        }
      }
    }
    for (const index of this.held.keys())
      if (!present.has(index)) this.held.delete(index);  // unplugged
  }

  pressed(action) {
    if (action === 'start') {
      if (this.page.start) {
        this.page.focus.take();
        this.page.start();
      }
    } else {
      this.page.press(action);
    }
  }
}
