// The player's settings on the page: the text of a pengorm.conf, kept in
// localStorage and edited in a small panel (extra keys for left, right and end
// beside the DOS keys, which always work), and the speaker's volume and mute.
// The module reads the text as the desktop reads its file (web/main.cpp): its
// keys, and its complaints word for word; nothing is checked here.
'use strict';
/* exported Settings */
/* global comfortButton */

// The actions an extra key may stand for: "Press a key" adds a line for one.
const actions = ['left', 'right', 'end'];

function stored(name) {
  try {
    return localStorage.getItem(name);
  } catch (e) {
    return null;  // storage refused (a sandboxed frame): the defaults
  }
}

function store(name, value) {
  try {
    localStorage.setItem(name, value);
  } catch (e) {
    console.warn('the settings cannot be kept: ' + e.message);
  }
}

// While a key is being chosen, or a settings field has the focus (Tab and Esc
// aside), the keys are the panel's: neither the page's own keys nor the game see
// them. Listening from before page.js, it hears every key first.
let keyCatcher = null;
addEventListener('keydown', (e) => {
  if (keyCatcher)
    keyCatcher(e);
}, true);

class Settings {
  constructor(page) {
    this.page = page;
    this.complaints = [];  // the module's, one line each
    this.choosing = null;  // the action whose key the next press adds
    this.named = '';       // the module's answer to web_key_name()
    this.ready = false;    // the module runs: it reads the text
    this.panel = document.createElement('details');
    this.panel.id = 'settings';
    this.summary = document.createElement('summary');
    this.summary.textContent = 'Keys and sound';
    this.panel.appendChild(this.summary);
    const inside = document.createElement('div');
    inside.className = 'panel';
    this.panel.appendChild(inside);
    const bar = document.getElementById('comforts');
    const label = document.createElement('label');
    label.textContent = 'pengorm.conf ';
    this.text = document.createElement('textarea');
    this.text.id = 'settings-text';
    this.text.rows = 4;
    this.text.cols = 28;
    this.text.spellcheck = false;
    this.text.placeholder = 'left = Left\nright = Right, D';
    this.text.addEventListener('change', () => this.changed());
    label.appendChild(this.text);
    inside.appendChild(label);
    const row = document.createElement('div');
    for (const action of actions)
      comfortButton(page, row, 'choose-' + action, action + ': press a key…', () => this.choose(action));
    inside.appendChild(row);
    this.line = document.createElement('div');
    this.line.id = 'settings-said';
    inside.appendChild(this.line);
    bar.appendChild(this.panel);

    this.mute = comfortButton(page, bar, 'mute', 'Mute', () => this.setMuted(!this.muted));
    const volumeLabel = document.createElement('label');
    volumeLabel.textContent = 'Volume ';
    this.slider = document.createElement('input');
    this.slider.id = 'volume';
    this.slider.type = 'range';
    this.slider.min = '0';
    this.slider.max = '100';
    this.slider.addEventListener('input', () => this.setVolume(Number(this.slider.value)));
    volumeLabel.appendChild(this.slider);
    bar.appendChild(volumeLabel);

    keyCatcher = (e) => this.catchKey(e);
    this.load();
    page.addEventListener('state', (e) => {
      if (e.detail === 'ready' && !this.ready) {
        this.ready = true;
        Module.FS.mkdir('/settings');
        this.apply();
      }
    });
  }

  // The stored settings; a volume that cannot be read is full volume.
  load() {
    let text = stored('pengorm.conf');
    if (text === null && stored('pengorm.keys')) {  // the panel's earlier form: {"left": "Left, D"}
      try {
        const keys = JSON.parse(stored('pengorm.keys'));
        text = actions.filter((a) => typeof keys[a] === 'string').map((a) => a + ' = ' + keys[a] + '\n').join('');
      } catch (e) {
        text = '';
      }
    }
    this.text.value = text || '';
    const volume = /^\d{1,3}$/.test(stored('pengorm.volume')) ? Number(stored('pengorm.volume')) : 100;
    this.volume = volume <= 100 ? volume : 100;
    this.muted = stored('pengorm.muted') === '1';
    this.slider.value = String(this.volume);
    this.showSound();
  }

  // The module reads the text; it answers through read().
  apply() {
    if (!this.ready)
      return;
    Module.FS.writeFile('/settings/pengorm.conf', this.text.value);
    Module._web_settings_read();
  }

  // The module's complaints about the text ('' when none), one a line.
  read(complaints) {
    this.complaints = complaints ? complaints.split('\n') : [];
    this.line.textContent = this.complaints.join('; ');
    this.summary.textContent = this.complaints.length ? 'Keys and sound (see here)' : 'Keys and sound';
  }

  changed() {
    store('pengorm.conf', this.text.value);
    this.apply();
  }

  // The next key pressed is added as a line for the action (Esc: none is),
  // named as the settings name it.
  choose(action) {
    this.choosing = action;
    this.line.textContent = 'press the key for ' + action + ' (Esc: none)';
  }

  catchKey(e) {
    if (this.choosing) {
      e.preventDefault();
      e.stopImmediatePropagation();
      if (e.repeat)
        return;
      const action = this.choosing;
      this.choosing = null;
      if (e.code !== 'Escape' && e.code && this.ready) {
        Module.FS.writeFile('/settings/key', e.code);
        Module._web_key_name();  // answers in this.named, at once
        const name = this.named || e.code;
        const text = this.text.value;
        this.text.value = text + (text && !text.endsWith('\n') ? '\n' : '') + action + ' = ' + name + '\n';
        this.changed();
      } else {
        this.read(this.complaints.join('\n'));
      }
      return;
    }
    // typed into the text: the text's, but for Tab (the focus moves on) and Esc
    // (the panel closes, as it does from anywhere in it; the text is kept as it is left)
    if (e.target === this.text && e.code !== 'Tab' && e.code !== 'Escape')
      e.stopImmediatePropagation();
  }

  setVolume(volume) {
    this.volume = volume;
    store('pengorm.volume', String(volume));
    this.showSound();
  }

  setMuted(muted) {
    this.muted = muted;
    store('pengorm.muted', muted ? '1' : '0');
    this.showSound();
  }

  // The worklet's output: volume 50 is half the amplitude, 0 or a mute silence.
  showSound() {
    this.mute.textContent = this.muted ? 'Unmute' : 'Mute';
    this.mute.setAttribute('aria-pressed', this.muted ? 'true' : 'false');
    this.page.speaker.setGain(this.muted ? 0 : this.volume / 100);
  }
}
