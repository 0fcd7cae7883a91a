// The page's ten best games, kept in IndexedDB with their dates and replays and
// listed beside the picture, each with Watch and Save replay. The module says
// each game's score and which games are kept in what order (app/common/best_order.h,
// the desktop's rule); the page only stores them. A browser that keeps nothing
// (private mode, storage refused) costs one line, once, and never a game.
'use strict';
/* exported BestScores */
/* global comfortButton, download */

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
    this.order = [];  // the module's answer to web_best_order
    // the module runs from the page's first state on; the stored games are ordered by it
    const module = new Promise((resolve) => page.addEventListener('state', resolve, {once: true}));
    // a game's write keeps what was stored
    this.loaded = Promise.all([this.db, module]).then(() => this.read()).catch(() => {});
    // each game's replay and score, as the module hands them to replay.js; a watched one is no new game
    page.addEventListener('replay', (e) => {
      if (!e.detail.watched && e.detail.score >= 0)
        this.add(e.detail.bytes, e.detail.score);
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
      this.best = this.kept(request.result.filter(valid));
    } catch (e) {
      this.fail(e);
    }
    this.show();
  }

  // The games the module keeps of `games`, in its order.
  kept(games) {
    Module._web_best_clear();
    for (const game of games)
      Module._web_best_add(game.score, game.date);
    this.order = [];
    Module._web_best_order();  // answers through ordered(), at once
    return this.order.map((i) => games[i]);
  }

  // The module: the games kept, as indices into those it was given.
  ordered(indices) { this.order = indices; }

  // A finished game's replay and score: kept if the module keeps it.
  async add(bytes, score) {
    const game = {score: score, date: Date.now(), replay: bytes};
    await this.loaded;  // a game ended before the stored list was read would otherwise replace it
    const best = this.kept(this.best.concat([game]));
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
      // the list closed and the keys back with the game, whose prompt then says R watches it
      const watch = comfortButton(this.page, item, null, 'Watch', () => {
        this.page.replays.load(game.replay, name);
        this.list.closest('details').open = false;
        this.page.focus.take();
      });
      watch.setAttribute('aria-label', 'Watch ' + name);
      const save = comfortButton(this.page, item, null, 'Save replay',
                                 () => download(new Blob([game.replay], {type: 'application/octet-stream'}),
                                                'best-' + game.score, 'pgr'));
      save.setAttribute('aria-label', 'Save replay of ' + name);
      this.list.appendChild(item);
    }
    this.title.textContent = 'Best games (' + this.best.length + ')';
  }
}

function valid(game) {
  return game && Number.isInteger(game.score) && Number.isFinite(game.date) && game.replay instanceof Uint8Array;
}
