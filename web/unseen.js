// The PC's clock on the page: performance.now() less the time the tab was
// hidden, so a hidden tab stops the game where it stood (no frames, no sound)
// and, seen again, it goes on at the same frame as if no time had passed.
'use strict';
/* exported UnseenClock */

class UnseenClock {
  constructor() {
    this.hiddenMs = 0;  // all the time hidden so far
    this.hiddenSince = document.hidden ? performance.now() : null;
    this.parked = [];   // what waits for the tab to be seen
    this.listeners = [];
    document.addEventListener('visibilitychange', () => this.changed());
  }

  get hidden() { return this.hiddenSince !== null; }

  now() { return (this.hidden ? this.hiddenSince : performance.now()) - this.hiddenMs; }

  // Runs fn now if the tab is seen, else when it is seen again.
  whenSeen(fn) {
    if (this.hidden) this.parked.push(fn);
    else fn();
  }

  changed() {
    if (document.hidden === this.hidden) return;
    if (document.hidden) {
      this.hiddenSince = performance.now();
    } else {
      this.hiddenMs += performance.now() - this.hiddenSince;
      this.hiddenSince = null;
    }
    for (const listener of this.listeners) listener(this.hidden);
    if (!this.hidden) {
      const parked = this.parked;
      this.parked = [];
      for (const fn of parked) fn();
    }
  }
}
