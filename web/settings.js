// The player's settings on the page, the desktop's pengorm.conf choices in a
// small panel: extra keys for left, right and end beside the DOS keys (which
// always work), each typing exactly the DOS key's keystroke, and the speaker's
// volume and mute. Kept in localStorage; a bad stored value costs only itself.
'use strict';
/* exported Settings */
/* global comfortButton */

// The DOS keys the extra keys stand for, by USB usage (the module's KeyUsage).
const dosKeys = {left: 20, right: 47, end: 41};  // q, the key right of P, Esc

// Keys named as the desktop's file names them (SDL's scancode names, any case),
// by KeyboardEvent.code; a code itself names its key too.
const sdlNames = (() => {
  const names = {
    'return': 'Enter', 'escape': 'Escape', 'backspace': 'Backspace', 'tab': 'Tab', 'space': 'Space',
    '-': 'Minus', '=': 'Equal', '[': 'BracketLeft', ']': 'BracketRight', '\\': 'Backslash', ';': 'Semicolon',
    '\'': 'Quote', '`': 'Backquote', ',': 'Comma', '.': 'Period', '/': 'Slash', 'capslock': 'CapsLock',
    'printscreen': 'PrintScreen', 'scrolllock': 'ScrollLock', 'pause': 'Pause', 'insert': 'Insert',
    'home': 'Home', 'pageup': 'PageUp', 'delete': 'Delete', 'end': 'End', 'pagedown': 'PageDown',
    'right': 'ArrowRight', 'left': 'ArrowLeft', 'down': 'ArrowDown', 'up': 'ArrowUp', 'numlock': 'NumLock',
    'keypad /': 'NumpadDivide', 'keypad *': 'NumpadMultiply', 'keypad -': 'NumpadSubtract',
    'keypad +': 'NumpadAdd', 'keypad enter': 'NumpadEnter', 'keypad .': 'NumpadDecimal',
    'application': 'ContextMenu', 'left ctrl': 'ControlLeft', 'left shift': 'ShiftLeft', 'left alt': 'AltLeft',
    'left gui': 'MetaLeft', 'right ctrl': 'ControlRight', 'right shift': 'ShiftRight', 'right alt': 'AltRight',
    'right gui': 'MetaRight',
  };
  for (let c = 65; c <= 90; ++c)
    names[String.fromCharCode(c + 32)] = 'Key' + String.fromCharCode(c);
  for (let d = 0; d <= 9; ++d) {
    names[String(d)] = 'Digit' + d;
    names['keypad ' + d] = 'Numpad' + d;
  }
  for (let f = 1; f <= 12; ++f)
    names['f' + f] = 'F' + f;
  return names;
})();

// The code a name stands for, or null: an SDL name, else a KeyboardEvent.code as it is.
function codeNamed(name) {
  const known = sdlNames[name.toLowerCase()];
  if (known)
    return known;
  return /^[A-Z][A-Za-z0-9]+$/.test(name) ? name : null;
}

// Keys that are someone's already, whatever the settings say.
function owner(code, page) {
  const dos = {KeyQ: 'left', BracketLeft: 'right', Escape: 'end'};
  if (dos[code])
    return dos[code] + ' (its DOS key)';
  if (code === 'Pause')
    return 'pause';
  if (/^(Shift|Control|Alt|Meta)(Left|Right)$/.test(code))
    return 'Shift, Ctrl, Alt and the logo keys';
  if (Object.prototype.hasOwnProperty.call(page.keys, code))
    return 'the page';
  return null;
}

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

// While a key is being chosen, or a settings field has the focus, the keys are
// the panel's: neither the page's own keys nor the game see them. Listening
// from before page.js, it hears every key first.
let keyCatcher = null;
addEventListener('keydown', (e) => {
  if (keyCatcher)
    keyCatcher(e);
}, true);

class Settings {
  constructor(page) {
    this.page = page;
    this.keys = [];        // [{code, dos, action, name}] taken from the settings
    this.complaints = [];  // one line each
    this.unknownCodes = new Set();  // codes the module's PC does not know
    this.choosing = null;  // the action whose key the next press adds
    this.ready = false;    // the module runs: its PC reads the keys
    this.panel = document.createElement('details');
    this.panel.id = 'settings';
    this.summary = document.createElement('summary');
    this.summary.textContent = 'Keys and sound';
    this.panel.appendChild(this.summary);
    const inside = document.createElement('div');
    inside.className = 'panel';
    this.panel.appendChild(inside);
    const bar = document.getElementById('comforts');
    this.fields = {};
    for (const action of Object.keys(dosKeys)) {
      const row = document.createElement('div');
      const label = document.createElement('label');
      label.textContent = action + ' = ';
      const field = document.createElement('input');
      field.id = 'keys-' + action;
      field.size = 18;
      field.placeholder = 'e.g. Left, D';
      field.addEventListener('change', () => this.changed());
      label.appendChild(field);
      row.appendChild(label);
      comfortButton(page, row, 'choose-' + action, 'Press a key…', () => this.choose(action));
      inside.appendChild(row);
      this.fields[action] = field;
    }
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
    this.read();
    page.addEventListener('state', (e) => {
      if (e.detail === 'ready' && !this.ready) {
        this.ready = true;
        this.apply();
      }
    });
  }

  // The stored settings; whatever cannot be read is the default.
  read() {
    let keys = {};
    try {
      keys = JSON.parse(stored('pengorm.keys') || '{}');
      if (typeof keys !== 'object' || keys === null || Array.isArray(keys))
        throw new Error('not a table of keys');
    } catch (e) {
      keys = {};
      console.warn('the stored keys are unreadable (' + e.message + '): playing with the DOS keys');
    }
    for (const action of Object.keys(dosKeys))
      this.fields[action].value = typeof keys[action] === 'string' ? keys[action] : '';
    const volume = /^\d{1,3}$/.test(stored('pengorm.volume')) ? Number(stored('pengorm.volume')) : 100;
    this.volume = volume <= 100 ? volume : 100;
    this.muted = stored('pengorm.muted') === '1';
    this.slider.value = String(this.volume);
    this.showSound();
    this.parse();
  }

  // The fields' keys, each checked as the desktop checks its file's.
  parse() {
    this.keys = [];
    this.complaints = [];
    for (const action of Object.keys(dosKeys)) {
      const text = this.fields[action].value;
      if (!text.trim())
        continue;
      for (const part of text.split(',')) {
        const name = part.trim();
        const code = name ? codeNamed(name) : null;
        const taken = code && (owner(code, this.page) || this.keys.find((k) => k.code === code));
        if (!name)
          this.complaints.push('an empty key name for ' + action);
        else if (!code || this.unknownCodes.has(code))
          this.complaints.push('no key is named \'' + name + '\'');
        else if (taken)
          this.complaints.push('\'' + name + '\' is already bound to ' + (taken.action || taken));
        else
          this.keys.push({code: code, dos: dosKeys[action], action: action, name: name});
      }
    }
  }

  // The module's PC reads them again (its unknown codes are said to unknown()).
  apply() {
    this.parse();
    if (this.ready)
      Module._web_pc_load_keys();
    this.say();
  }

  // What is wrong in the settings, in the panel; its title says that something is.
  say() {
    this.line.textContent = this.complaints.join('; ');
    this.summary.textContent = this.complaints.length ? 'Keys and sound (see here)' : 'Keys and sound';
  }

  // For the module: the keys it is to read, and one whose code it does not know.
  extraKeys() { return this.keys; }

  unknown(i) {
    const key = this.keys[i];
    if (!key || this.unknownCodes.has(key.code))
      return;
    this.unknownCodes.add(key.code);
    // said in its place once the module has read them all (the keys it took stay the same)
    Promise.resolve().then(() => {
      this.parse();
      this.say();
    });
  }

  changed() {
    const keys = {};
    for (const action of Object.keys(dosKeys)) {
      if (this.fields[action].value.trim())
        keys[action] = this.fields[action].value.trim();
    }
    store('pengorm.keys', JSON.stringify(keys));
    this.apply();
  }

  // The next key pressed is added to the action's keys (Esc: none is).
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
      if (e.code !== 'Escape' && e.code) {
        const field = this.fields[action];
        field.value = field.value.trim() ? field.value.trim() + ', ' + e.code : e.code;
        this.changed();
      } else {
        this.apply();
      }
      return;
    }
    if (Object.values(this.fields).includes(e.target) && e.code !== 'Tab')
      e.stopImmediatePropagation();  // typed into a field: the field's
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
