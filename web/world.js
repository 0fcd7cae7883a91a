// The world board, at the page's own origin: after a finished game "Send to
// the world board" under a name kept in this browser, and the panel "World's
// best" with the ten best games of the level played (the module names it), each
// with Watch. Nothing here runs in play, and nothing waits on it: a board that
// cannot be reached (offline, a static host) is one line in the panel. Names
// are the players' own text, shown with textContent only.
'use strict';
/* exported WorldBoard */
/* global comfortButton, Module */

const worldShown = 10;
const worldNameKey = 'pengorm-world-name';
const worldUnreachable = 'the world board cannot be reached';

// A fetch's answer as {status, json}; status 0 when no answer came (the error's message in json.error).
async function worldFetch(path, options, ms) {
  try {
    const response = await fetch(path, Object.assign({signal: AbortSignal.timeout(ms), cache: 'no-store'}, options));
    const type = response.headers.get('Content-Type') || '';
    const json = type.startsWith('application/json') ? await response.json() : null;
    return {status: json && typeof json === 'object' ? response.status : 0, json: json || {}};
  } catch (e) {
    return {status: 0, json: {error: String(e && e.message || e)}};
  }
}

function validGame(game) {
  return game && Number.isInteger(game.rank) && Number.isInteger(game.score) && typeof game.player === 'string'
    && typeof game.date === 'string' && typeof game.id === 'string' && /^[0-9a-f]{64}$/.test(game.id);
}

class WorldBoard {
  constructor(page) {
    this.page = page;
    this.level = null;   // the module's name for the level played
    this.toSend = null;  // the finished game's replay, until it is sent
    this.carried = null;  // the module's answer to embedded()
    const panel = document.createElement('details');
    panel.id = 'world';
    const title = document.createElement('summary');
    title.textContent = 'World\'s best';
    const inside = document.createElement('div');
    inside.className = 'panel';
    const label = document.createElement('label');
    label.textContent = 'Name ';
    this.name = document.createElement('input');
    this.name.id = 'world-name';
    this.name.maxLength = 40;  // the board takes 20 characters; it says so past them
    this.name.autocomplete = 'nickname';
    label.appendChild(this.name);
    this.said = document.createElement('p');
    this.said.id = 'world-said';
    this.said.setAttribute('role', 'status');
    this.list = document.createElement('ol');
    this.list.id = 'world-list';
    inside.append(label);
    this.sendButton = comfortButton(page, inside, 'world-send', 'Send to the world board', () => this.send());
    this.sendButton.disabled = true;
    inside.append(this.said, this.list);
    panel.append(title, inside);
    document.getElementById('comforts').append(panel);
    // The board names itself in the page's own answer (Server-Timing: board). A page without it
    // (a static host, or a load from the offline cache) asks the board only when the player opens
    // the panel, so that it loads and plays without one failed request.
    const load = performance.getEntriesByType('navigation')[0];
    this.boardNamed = !!(load && load.serverTiming && load.serverTiming.some((t) => t.name === 'board'));
    this.panel = panel;
    panel.addEventListener('toggle', () => {
      if (panel.open)
        this.refresh(true);
    });
    try {
      this.name.value = localStorage.getItem(worldNameKey) || '';
    } catch (e) {
      // a browser that keeps nothing: the name is asked each visit
    }
    this.name.addEventListener('change', () => {
      try {
        localStorage.setItem(worldNameKey, this.name.value.trim());
      } catch (e) {
        // as above
      }
    });
    page.addEventListener('replay', (e) => {
      if (!e.detail.watched) {
        this.toSend = e.detail.bytes;
        this.sendButton.disabled = false;
      }
    });
    page.addEventListener('state', (e) => {
      if (e.detail === 'ready' && this.level === null)
        Module._web_world_level();  // answers through levelNamed(), at once
      else if (e.detail === 'over')
        this.refresh();
    });
  }

  say(text) {
    this.said.textContent = text;
  }

  // The module: the level's name, or null.
  levelNamed(level) {
    this.level = level;
    this.refresh();
  }

  // The module: the replay with the page's data in it, or why not.
  embedded(bytes, error) {
    this.carried = {bytes: bytes, error: error};
  }

  // The level's ten best, as the board has them now.
  async refresh(asked) {
    if (!this.level)
      return;
    if (!this.boardNamed && !asked) {
      this.list.replaceChildren();
      this.say(worldUnreachable);
      return;
    }
    const answer = await worldFetch('/api/levels/' + this.level + '/best?limit=' + worldShown, {}, 10000);
    const best = answer.status === 200 && Array.isArray(answer.json.best) ? answer.json.best.filter(validGame) : null;
    if (!best) {
      this.list.replaceChildren();
      this.say(worldUnreachable);
      return;
    }
    if (this.said.textContent === worldUnreachable)
      this.say('');
    this.list.replaceChildren();
    for (const game of best.slice(0, worldShown)) {
      const item = document.createElement('li');
      const text = document.createElement('span');
      text.textContent = game.rank + '. ' + game.player + ' ' + game.score + ' ' + game.date.slice(0, 10);
      item.appendChild(text);
      comfortButton(this.page, item, null, 'Watch', () => this.watch(game));
      this.list.appendChild(item);
    }
    if (!best.length)
      this.say('no games on the world board for this level yet');
  }

  // A game of the board loaded to watch, as a link's replay is.
  async watch(game) {
    try {
      const response = await fetch('/api/games/' + game.id, {signal: AbortSignal.timeout(30000)});
      if (!response.ok)
        throw new Error('the board answered ' + response.status);
      this.page.replays.load(new Uint8Array(await response.arrayBuffer()),
                             game.player + '\'s ' + game.score + ' from the world board');
    } catch (e) {
      this.say('cannot fetch the game: ' + (e && e.message || e));
    }
  }

  post(name, bytes) {
    return worldFetch('/api/games?player=' + encodeURIComponent(name),
                      {method: 'POST', body: bytes, headers: {'Content-Type': 'application/octet-stream'}}, 60000);
  }

  // The last finished game, sent with the page's data files in it: the board
  // keeps the shipped data alone, and the page may play any.
  async send() {
    const name = this.name.value.trim();
    const bytes = this.toSend;
    if (!bytes)
      return;
    if (!name) {
      this.say('a name first, to send the game under');
      this.name.focus();
      return;
    }
    try {
      localStorage.setItem(worldNameKey, name);
    } catch (e) {
      // kept for this visit only
    }
    if (!Module.FS.analyzePath('/replay').exists) Module.FS.mkdir('/replay');
    Module.FS.writeFile('/replay/send', bytes);
    this.carried = null;
    Module._web_world_embedded();  // answers through embedded(), at once
    Module.FS.unlink('/replay/send');
    if (!this.carried || !this.carried.bytes) {
      this.say('not sent: ' + (this.carried ? this.carried.error : 'the module did not answer'));
      return;
    }
    this.sendButton.disabled = true;
    this.say('sending…');
    const answer = await this.post(name, this.carried.bytes);
    if ((answer.status === 200 || answer.status === 201) && Number.isInteger(answer.json.rank)) {
      if (this.toSend === bytes) this.toSend = null;
      this.say('sent: rank ' + answer.json.rank + ' on the world board');
      this.refresh();
      return;
    }
    this.sendButton.disabled = false;
    this.say(answer.status === 0 ? worldUnreachable : 'not sent: ' + (answer.json.error || 'the board answered ' +
                                                                      answer.status));
  }
}
