// The page around the module: the canvas and its scaling, full screen and the
// page's other keys, the start and play-again screens. Other scripts add to it
// through Module.page: its events ('state', 'gesture', 'frame', 'drawn') and
// its keys. Beside it: speaker.js (the audio context and its worklet),
// loading.js (the files), focus.js (who has the keys), pauses.js (the hidden
// tab and the keys elsewhere, through the core's pause), touch.js and gamepad.js.
'use strict';
/* global Speaker, GameFocus, Pauses, TouchInput, GamepadInput, loadSite, Replays */
/* global Settings, PauseControl, BestScores, PictureSave, WorldBoard */

// A task after ms milliseconds. The game's waits follow one another from inside
// timer tasks, where setTimeout would clamp a short wait to 4 ms; a scheduled
// task is not clamped.
const later = (typeof scheduler !== 'undefined' && scheduler.postTask)
  ? (task, ms) => { scheduler.postTask(task, {delay: ms}); }
  : (task, ms) => { setTimeout(task, ms); };

class Page extends EventTarget {
  constructor() {
    super();
    this.canvas = document.getElementById('screen');
    this.box = document.getElementById('box');
    this.overlay = document.getElementById('overlay');
    this.scoreLine = document.getElementById('score-line');
    this.speaker = new Speaker();
    this.replays = new Replays(this);  // replay.js
    this.source = document.createElement('canvas');  // the frame at its own size
    this.frame = null;    // the latest frame, as the module last showed it
    this.dirty = null;    // its rows [first, end) not drawn yet
    this.drawPending = false;
    this.fitted = null;   // the module's answer to the latest fitting asked: [width, height]
    this.state = 'loading';
    this.sleeping = null;  // the game's wait under way: {ring}
    this.handsFrom = 0;  // on the start and play-again screens: from when a touch or a pad's button begins
    this.startedBy = null;  // what began the game in play: 'key', or 'hand' (a click, a tap, a pad)
    // The page's own keys, pressed without modifiers: the game never sees them.
    this.keys = {KeyF: () => this.toggleFullscreen()};
    // Each change of the game's area, once layout has settled (a scrollbar come or gone, full screen, a turn).
    new ResizeObserver(() => this.fit()).observe(this.box);
    for (const button of document.querySelectorAll('.fullscreen'))
      button.addEventListener('click', () => this.toggleFullscreen());
    addEventListener('keydown', (e) => this.closePanel(e), true);
    // the touch that began a game ends after it began: the speaker starts there
    for (const type of ['keydown', 'click', 'touchend']) {
      addEventListener(type, () => {
        if (this.startedBy !== null)
          this.startAudio();
      }, true);
    }
    addEventListener('keydown', (e) => {
      if (this.ownsKey(e) && !e.repeat)
        this.keys[e.code]();
    }, true);
    this.focus = new GameFocus(this.box, document.getElementById('hint'), () => this.state === 'playing');
    this.pauses = new Pauses(this);
    this.start = null;  // on the start and play-again screens: begins the game
    // The player's comforts, in the bar beside the picture (comforts.js and the files it names).
    this.settings = new Settings(this);
    this.pause = new PauseControl(this);
    this.scores = new BestScores(this);
    this.pictures = new PictureSave(this);
    this.world = new WorldBoard(this);  // world.js: the world board at the page's origin
    this.fit();
  }

  // Whether a key press (a KeyboardEvent, or its code and modifiers) is the page's.
  ownsKey(e) {
    return Object.prototype.hasOwnProperty.call(this.keys, e.code)
      && !e.shiftKey && !e.ctrlKey && !e.altKey && !e.metaKey;
  }

  emit(type, detail) { this.dispatchEvent(new CustomEvent(type, {detail: detail})); }

  setState(state) {
    this.state = state;
    document.body.dataset.state = state;
    if (state === 'playing')
      this.scoreLine.textContent = '';
    this.focus.update();
    this.emit('state', state);
  }

  // The game's waits, each one timer task. Timers count whole milliseconds and
  // would fire up to one early: rounded up, they wake once, at most that late.
  // A wait with no deadline (Infinity) has no timer: wakeNow() alone ends it.
  sleepUntil(deadline, wake) {
    const sleep = {ring: () => {
      if (this.sleeping === sleep) {
        this.sleeping = null;
        wake();
      }
    }};
    this.sleeping = sleep;
    if (deadline !== Infinity)
      later(sleep.ring, Math.max(0, Math.ceil(deadline - performance.now())));
  }

  // The module woke its own wait (a key, a pause asked or ended): it goes on in a task of its own.
  wakeNow() {
    if (this.sleeping)
      later(this.sleeping.ring, 0);
  }

  touchScreen() { return document.body.classList.contains('touch'); }

  // The start or play-again screen's prompt: what a tap, a click or a key does there.
  promptText(again) {
    const replay = this.replays.startText(again);
    if (replay)
      return replay;
    if (this.touchScreen())
      return again ? 'play again: tap' : 'tap to play';
    return again ? 'play again: click or press a key' : 'click or press a key to play';
  }

  waitForPlayer(again, wake) {
    this.overlay.textContent = this.promptText(again);
    this.overlay.hidden = false;
    this.setState(again ? 'over' : 'ready');
    // A key starts only while the game's area has the keys and the tab is seen,
    // with no Ctrl, Alt or Meta held (Ctrl+T, Alt+Tab are the browser's); Tab
    // moves the focus on, Esc means "end", and the page's own keys are the page's.
    const go = (e) => {
      if (e.repeat || this.ownsKey(e) || e.code === 'Tab' || e.code === 'Escape' || e.ctrlKey || e.altKey
          || e.metaKey || document.hidden || !this.focus.hasKeys())
        return;
      begin(e);
    };
    const shownAt = performance.now();
    // e: the key or click that starts, or none (a touch, a gamepad's button)
    const begin = (e = {type: 'other'}) => {
      removeEventListener('keydown', go, true);
      this.box.removeEventListener('click', begin);
      this.start = null;
      this.startedBy = e.type === 'keydown' ? 'key' : 'hand';
      this.replays.choose(e);
      this.emit('gesture', performance.now());
      this.focus.take();
      // The text screen and the fade are silent: the game starts now, the speaker when its context runs.
      this.startAudio();
      this.overlay.hidden = true;
      // After this event, so that the game's own keyboard never sees the key that
      // started it; 'playing' as the game's PC takes the keys.
      later(() => {
        this.setState('playing');
        wake();
      }, 0);
    };
    // A touch or a pad's button: the taps or presses that steered into a death
    // do not skip the score screen, which stands for a second before they play again.
    this.handsFrom = again ? shownAt + scoreScreenMs : shownAt;
    this.start = (e) => {
      if (performance.now() >= this.handsFrom || (e && e.type === 'watch'))  // Watch is asked for, never a stray tap
        begin(e);
    };
    addEventListener('keydown', go, true);
    this.box.addEventListener('click', begin);
  }

  // The audio context, once the browser lets the page start one: at a key, a click
  // or a touch's end (not its start, nor a pad's button); until then the game
  // plays silent, and the next of those starts it.
  startAudio() {
    if (this.speaker.ready)
      return;
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive)
      return;
    this.speaker.start().catch((error) => console.error('cannot start the audio: ' + error));
  }

  // The game's own score line, as it prints it (the desktop on its standard
  // output): on the page as text too, for the picture's may be a few pixels tall.
  printed(text) {
    this.scoreLine.textContent = text;
  }

  // Esc closes the comforts' open panel, gives the keys back to the game and goes
  // no further; with none open, it is the game's.
  closePanel(e) {
    const open = document.querySelector('#comforts details[open]');
    if (e.code !== 'Escape' || !open || this.settings.choosing)
      return;
    e.preventDefault();
    e.stopImmediatePropagation();
    open.open = false;
    this.focus.take();
  }

  // A touch on the game's area or its Esc button (where: -1 the left half, 1 the
  // right, 0 Esc) is a key in play, and nothing while no game runs.
  touched(where) { Module._web_pc_touch(where); }

  // A new press of a pad's button (the standard mapping's number): in play the
  // game's key it is (machine/common/pad_keys.h); on the start and play-again
  // screens Start or A begins, and Y watches the loaded replay, if any.
  padPressed(button) {
    const starts = Module._web_pc_pad(button);
    if (starts && this.start) {
      this.focus.take();
      this.start(starts === 2 ? {type: 'watch'} : undefined);
    }
  }

  // The moment the game's poll of port 3DAh saw a retrace begin, in the mode shown.
  frameSeen(t, retrace, mode) { this.emit('frame', {t: t, retrace: retrace, mode: mode}); }

  // A frame from the module, as it stands now, and its rows [first, end) that
  // differ from the last one (the module finds them); drawn at the next
  // animation frame, only those rows.
  show(rgba, width, height, first, end) {
    let rows = [0, height];
    if (this.frame && this.frame.width === width && this.frame.height === height) {
      if (first >= end)
        return;
      rows = [first, end];
    } else {
      this.frame = new ImageData(width, height);
      this.dirty = null;
    }
    this.frame.data.set(rgba);
    this.dirty = this.dirty ? [Math.min(this.dirty[0], rows[0]), Math.max(this.dirty[1], rows[1])] : rows;
    if (!this.drawPending) {
      this.drawPending = true;
      requestAnimationFrame(() => this.draw());
    }
  }

  draw() {
    this.drawPending = false;
    if (!this.dirty)
      return;
    const [first, end] = this.dirty;
    this.dirty = null;
    if (this.source.width !== this.frame.width || this.source.height !== this.frame.height) {
      this.source.width = this.frame.width;
      this.source.height = this.frame.height;
    }
    this.source.getContext('2d').putImageData(this.frame, 0, 0, 0, first, this.frame.width, end - first);
    this.paint(first, end);
    this.emit('drawn', performance.now());
  }

  // The 4:3 picture at the largest size the page has room for, less the score
  // line's, which is kept whether it shows or not (the prompts lie over the
  // picture); the module knows the rule (machine/common/picture_fit.h). Until
  // it runs, the style sheet's 4:3 box stands.
  fit() {
    if (!Module.calledRun)
      return;
    const room = this.box.getBoundingClientRect();
    Module._web_pc_fit_picture(Math.floor(room.width), Math.floor(room.height - this.scoreLine.offsetHeight));
    const [width, height] = this.fitted;
    this.canvas.style.width = width + 'px';
    this.canvas.style.height = height + 'px';
    if (this.frame)
      this.paint();
  }

  // Sharp, then smooth: the canvas holds the frame nearest-neighbour at a whole
  // multiple of its size on each axis, and the browser fits that smoothly
  // (bilinear, as the desktop's GL does) to the canvas's 4:3 box on the page, off
  // the main thread. The module gives the multiples, an axis at a time: the
  // smallest at or above the box below 2x, the largest inside it from 2x (the
  // smaller canvas is the cheaper to composite).
  // Source rows first to end - 1 (all of them without); all of them whenever
  // the canvas is made anew.
  paint(first = 0, end = this.source.height) {
    const ratio = window.devicePixelRatio || 1;
    const device = (css) => Math.round(parseFloat(css) * ratio);
    Module._web_pc_sharp_canvas(this.source.width, this.source.height, device(this.canvas.style.width),
                                device(this.canvas.style.height));
    const [width, height] = this.fitted;
    if (this.canvas.width !== width || this.canvas.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
      first = 0;
      end = this.source.height;
    }
    const k = height / this.source.height;
    const sharp = this.canvas.getContext('2d');
    sharp.imageSmoothingEnabled = false;
    sharp.drawImage(this.source, 0, first, this.source.width, end - first, 0, first * k, width, (end - first) * k);
  }

  toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      // on a touch screen the whole page, so that its Esc and full screen buttons stay beside the picture
      const whole = document.body.classList.contains('touch');
      (whole ? document.documentElement : this.box).requestFullscreen().catch(() => {});
    }
  }

  failed(message) {
    this.overlay.textContent = message;
    this.setState('failed');
    console.error(message);
  }
}

// How long the score screen stands against a touch or a pad's button.
const scoreScreenMs = 1000;

// The module's glue declares it again with var, so it must be one too.
// eslint-disable-next-line no-var
var Module = {
  print: (text) => {
    console.log(text);
    Module.page.printed(text);
  },
  printErr: (text) => console.error(text),
};
Module.page = new Page();
Module.onRuntimeInitialized = () => Module.page.fit();
loadSite(Module, (text) => { Module.page.overlay.textContent = text; })
  .catch((error) => Module.page.failed(error.message));
new TouchInput(Module.page);
new GamepadInput(Module.page);
// A site that loaded whole is kept for offline play.
Module.page.addEventListener('state', (e) => {
  if (e.detail === 'ready' && 'serviceWorker' in navigator && !navigator.serviceWorker.controller)
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn('no offline copy: ' + error));
});
