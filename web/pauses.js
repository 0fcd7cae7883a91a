// What stops a game where it stands on the page: the tab hidden, and, in play,
// the game's area without the keys (focus.js). Each is the real-time core's own
// pause (web_pc_unseen, web_pc_lacks_keys), as the desktop's minimise is; the
// page keeps no clock of its own. A game that begins asks the page for both.
'use strict';
/* exported Pauses */
/* global Module */

class Pauses {
  constructor(page) {
    // before the module is up there is no game to pause
    const tell = (name, on) => {
      if (Module[name])
        Module[name](on ? 1 : 0);
    };
    document.addEventListener('visibilitychange', () => {
      tell('_web_pc_unseen', document.hidden);
      // The core has silenced the speaker; a hidden tab's audio thread need not run on as well.
      page.speaker.seen(!document.hidden);
    });
    page.focus.addEventListener('keys', () => tell('_web_pc_lacks_keys', page.focus.lacksKeys()));
  }
}
