// Replays on the page: each game's replay, saved as a file ("Save replay") or
// carried in a link ("Copy link", #replay= and base64url); a replay opened from
// a file, a drop on the page or the link, watched with R, the Watch button or a
// pad's Y on the start screen. The module checks each before it is offered, and
// hands over its replays and verdicts through replay_library.js.
'use strict';
/* exported Replays */

function toBase64Url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// A link's bytes: a link cut short loses its last part (the module then names
// what is missing); text that is no base64url at all is handed over as it is,
// and the module says it is no replay.
function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text)) return new TextEncoder().encode(text);
  if (text.length % 4 === 1) text = text.slice(0, -1);
  const plain = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  const bytes = new Uint8Array(plain.length);
  for (let i = 0; i < plain.length; ++i) bytes[i] = plain.charCodeAt(i);
  return bytes;
}

class Replays {
  constructor(page) {
    this.page = page;
    this.loaded = null;   // a replay to watch: {bytes, name}
    this.pending = null;  // one opened, not yet checked by the module: {bytes, name}
    this.last = null;     // the replay of the game just played
    this.verdicts = [];   // how each watched replay played: {text, ok}
    this.watching = false;
    // the buttons in their place in the help, the status on the line index.html keeps for it
    const bar = document.getElementById('replay-controls');
    this.status = document.getElementById('replay-status');
    this.openButton = this.element(bar, 'button', 'open-replay', 'Open replay…');
    this.saveButton = this.element(bar, 'button', 'save-replay', 'Save replay');
    this.linkButton = this.element(bar, 'button', 'copy-link', 'Copy link');
    this.picker = this.element(bar, 'input', 'replay-file');
    this.picker.type = 'file';
    this.picker.accept = '.pgr,application/octet-stream';
    this.picker.hidden = true;
    this.saveButton.disabled = this.linkButton.disabled = true;
    this.refusal = document.getElementById('replay-refusal');
    this.watchButton = document.getElementById('watch');
    this.watchButton.addEventListener('click', (e) => {
      e.stopPropagation();
      if (this.loaded && this.page.start) this.page.start({type: 'watch'});
    });
    page.addEventListener('state', () => this.showWatch());
    this.openButton.addEventListener('click', () => this.picker.click());
    this.picker.addEventListener('change', () => {
      if (this.picker.files.length) this.openFile(this.picker.files[0]);
    });
    this.saveButton.addEventListener('click', () => this.save());
    this.linkButton.addEventListener('click', () => this.copyLink());
    addEventListener('dragover', (e) => e.preventDefault());
    addEventListener('drop', (e) => {
      e.preventDefault();
      if (e.dataTransfer.files.length) this.openFile(e.dataTransfer.files[0]);
    });
    // a link opened in this tab while it shows the game changes the fragment alone: read as at the start
    addEventListener('hashchange', () => this.fromLink());
    this.fromLink();
  }

  fromLink() {
    const linked = /^#replay=(.*)$/.exec(location.hash);
    if (!linked) return;
    let text = linked[1];
    try {
      text = decodeURIComponent(text);
    } catch (e) {
      // a stray % is garbage like any other: handed over as it stands
    }
    this.load(fromBase64Url(text), 'from the link');
  }

  element(parent, tag, id, text) {
    const e = document.createElement(tag);
    e.id = id;
    if (tag === 'button') e.type = 'button';
    if (text) e.textContent = text;
    parent.appendChild(e);
    return e;
  }

  say(text) {
    this.status.textContent = text;
  }

  // The module's cap on a replay, and a byte more: so a larger file is named as one.
  static readLimit() {
    return typeof Module !== 'undefined' && Module._web_replay_max_bytes ? Module._web_replay_max_bytes() + 1
      : 16 << 20;
  }

  async openFile(file) {
    const head = file.slice(0, Replays.readLimit());
    this.load(new Uint8Array(await head.arrayBuffer()), file.name);
  }

  // A replay to watch, once the module has checked it; the start screen says so.
  load(bytes, name) {
    this.pending = {bytes: bytes.subarray(0, Replays.readLimit()), name: name};
    if (this.page.state === 'ready' || this.page.state === 'over') {
      this.check();
      this.page.overlay.textContent = this.page.promptText(this.page.state === 'over');
    }
  }

  // The module reads the pending replay as a game would: one it cannot watch is
  // named on the page in one line, and the next click or key plays a new game.
  check() {
    const replay = this.pending;
    if (!replay) return;
    this.pending = null;
    if (!Module.FS.analyzePath('/replay').exists) Module.FS.mkdir('/replay');
    Module.FS.writeFile('/replay/watch', replay.bytes);
    this.refused = undefined;
    Module._web_replay_check();  // answers through checked(), at once
    Module.FS.unlink('/replay/watch');
    this.refusal.hidden = !this.refused;
    this.refusal.textContent = this.refused ? 'cannot watch the replay ' + replay.name + ': ' + this.refused : '';
    if (this.refused) {
      this.say('');
      this.showWatch();
      return;
    }
    this.loaded = replay;
    this.linkButton.disabled = false;
    this.say('replay loaded: ' + replay.name);
    this.showWatch();
  }

  // The module: why the replay cannot be watched, or null.
  checked(refusal) {
    this.refused = refusal;
  }

  showWatch() {
    this.watchButton.hidden = !this.loaded || !(this.page.state === 'ready' || this.page.state === 'over');
  }

  // The start or play-again screen's text while a replay is loaded.
  startText(again) {
    this.check();  // a replay opened before the module ran
    if (!this.loaded) return null;
    const play = again ? 'play again' : 'play';
    if (this.page.touchScreen())
      return 'replay loaded (' + this.loaded.name + '): Watch plays it; tap to ' + play;
    return 'replay loaded (' + this.loaded.name + '): press R to watch it; click or another key to ' + play;
  }

  // The player's key or click on the start screen: with R, the loaded replay is
  // put where the module looks for one to watch.
  choose(e) {
    this.refusal.hidden = true;
    this.watching = !!this.loaded && (e.type === 'watch' || (e.type === 'keydown' && e.code === 'KeyR'));
    if (!this.watching) return;
    if (!Module.FS.analyzePath('/replay').exists) Module.FS.mkdir('/replay');
    Module.FS.writeFile('/replay/watch', this.loaded.bytes);
    this.say('watching the replay ' + this.loaded.name + ' (Esc stops it)');
  }

  // The module: the replay of the game that just ended, and its score (-1: none).
  made(bytes, score) {
    this.last = bytes;
    this.saveButton.disabled = this.linkButton.disabled = false;
    this.page.emit('replay', {bytes: bytes, score: score, watched: this.watching});  // the best games (scores.js)
  }

  // The module: how the watched replay played.
  played(text, ok) {
    this.verdicts.push({text: text, ok: ok});
    this.say('replay: ' + text);
    console.log('replay: ' + text);
  }

  // The current game's replay: the last one played, else the one loaded.
  current() {
    return this.last || (this.loaded && this.loaded.bytes);
  }

  link() {
    const bytes = this.current();
    return bytes ? location.href.replace(/#.*$/, '') + '#replay=' + toBase64Url(bytes) : null;
  }

  lastBase64() {
    return this.last ? toBase64Url(this.last) : null;
  }

  save() {
    if (!this.last) return;
    const stamp = new Date().toISOString().replace(/[-:]/g, '').replace(/\..*$/, '').replace('T', '-');
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([this.last], {type: 'application/octet-stream'}));
    a.download = 'pengorm-' + stamp + '.pgr';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 60000);
  }

  async copyLink() {
    const link = this.link();
    if (!link) return;
    try {
      await navigator.clipboard.writeText(link);
      this.say('link copied');
    } catch (e) {
      this.say('the browser would not copy the link');
    }
  }
}
