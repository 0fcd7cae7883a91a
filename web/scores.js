// The page's ten best games, kept in IndexedDB with their dates and replays and
// listed beside the picture, each with Watch and Save replay. A browser that
// keeps nothing (private mode, storage refused) costs one line, once, and
// never a game.
'use strict';
/* exported BestScores, replayScore */
/* global comfortButton, download */

const bestKept = 10;

// A replay's score line's number (the header as docs/replays.md lays it out), or null.
function replayScore(bytes) {
  const magic = 'PGREPLAY';
  for (let i = 0; i < magic.length; ++i) {
    if (bytes[i] !== magic.charCodeAt(i))
      return null;
  }
  let at = magic.length;
  const number = () => {
    let v = 0;
    for (let shift = 0; at < bytes.length; shift += 7) {
      const b = bytes[at++];
      v += (b & 0x7f) * 2 ** shift;
      if (!(b & 0x80))
        return v;
    }
    return null;
  };
  number();        // version
  at += 1 + 4;     // flags, seed
  number();        // frames
  const size = number();
  if (size === null || at + size > bytes.length)
    return null;
  const line = String.fromCharCode.apply(null, bytes.subarray(at, at + size));
  const score = /(\d+)\s*$/.exec(line);
  return score ? Number(score[1]) : null;
}

class BestScores {
  constructor(page) {
    this.page = page;
    this.best = [];  // best first: {score, date (ms), replay (Uint8Array)}
    this.failed = false;
    const panel = document.createElement('details');
    panel.id = 'best';
    this.title = document.createElement('summary');
    const inside = document.createElement('div');
    inside.className = 'panel';
    this.list = document.createElement('ol');
    inside.appendChild(this.list);
    panel.append(this.title, inside);
    this.said = document.createElement('span');
    this.said.id = 'best-said';
    document.getElementById('comforts').append(panel, this.said);
    this.db = this.open();
    this.loaded = this.db.then(() => this.read()).catch(() => {});  // a game's write keeps what was stored
    // each game's replay, as the module hands it to replay.js; a watched one is no new game
    page.addEventListener('replay', (e) => {
      if (!e.detail.watched)
        this.add(e.detail.bytes);
    });
    this.show();
  }

  open() {
    return new Promise((resolve, reject) => {
      let request;
      try {
        request = indexedDB.open('pengorm', 1);
      } catch (e) {
        reject(this.fail(e));
        return;
      }
      request.onupgradeneeded = () => request.result.createObjectStore('best', {autoIncrement: true});
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(this.fail(request.error));
    });
  }

  // One line, once: the list says so, and play goes on.
  fail(error) {
    if (!this.failed) {
      this.failed = true;
      const line = 'best games are not kept in this browser: ' + (error && error.message || error);
      this.said.textContent = line;
      console.warn(line);
    }
    return error;
  }

  // A transaction's store, and a promise of its end.
  store(db, mode) {
    const tx = db.transaction('best', mode);
    const done = new Promise((resolve, reject) => {
      tx.oncomplete = resolve;
      tx.onerror = tx.onabort = () => reject(tx.error);
    });
    return [tx.objectStore('best'), done];
  }

  async read() {
    try {
      const db = await this.db;
      const [store, done] = this.store(db, 'readonly');
      const request = store.getAll();
      await done;
      this.best = sorted(request.result.filter(valid));
    } catch (e) {
      this.fail(e);
    }
    this.show();
  }

  // A game's replay: kept if it is among the ten best (a tie goes below the older game).
  async add(bytes) {
    const score = replayScore(bytes);
    if (score === null)
      return;
    const game = {score: score, date: Date.now(), replay: bytes};
    await this.loaded;  // a game ended before the stored list was read would otherwise replace it
    const best = sorted(this.best.concat([game])).slice(0, bestKept);
    if (!best.includes(game))
      return;
    this.best = best;
    this.show();
    try {
      const db = await this.db;
      const [store, done] = this.store(db, 'readwrite');
      store.clear();
      for (const kept of best)
        store.add(kept);
      await done;
    } catch (e) {
      this.fail(e);
    }
  }

  show() {
    this.list.replaceChildren();
    for (const game of this.best) {
      const item = document.createElement('li');
      const when = new Date(game.date);
      const text = document.createElement('span');
      text.textContent = game.score + ' ' + when.toLocaleDateString() + ' ' + when.toLocaleTimeString();
      item.appendChild(text);
      const name = 'best ' + game.score + ' of ' + when.toLocaleString();
      comfortButton(this.page, item, null, 'Watch', () => this.page.replays.load(game.replay, name));
      comfortButton(this.page, item, null, 'Save replay',
                    () => download(new Blob([game.replay], {type: 'application/octet-stream'}),
                                   'best-' + game.score, 'pgr'));
      this.list.appendChild(item);
    }
    this.title.textContent = 'Best games (' + this.best.length + ')';
  }
}

// Best first; a tie, the older first.
function sorted(games) {
  return games.slice().sort((a, b) => b.score - a.score || a.date - b.date);
}

function valid(game) {
  return game && Number.isInteger(game.score) && Number.isFinite(game.date) && game.replay instanceof Uint8Array;
}
