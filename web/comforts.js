// The player's comforts beside the picture (#comforts): the pause, and the
// buttons that settings.js, scores.js and picture_save.js add to the bar.
'use strict';
/* exported comfortButton, download, PauseControl */

// A button of the bar: a click on it leaves the keys with the game, as the
// page's other buttons do.
function comfortButton(page, parent, id, text, onClick) {
  const button = document.createElement('button');
  button.type = 'button';
  if (id)
    button.id = id;
  button.textContent = text;
  button.addEventListener('mousedown', (e) => e.preventDefault());
  button.addEventListener('click', (e) => {
    onClick(e);
    if (e.detail > 0)
      page.focus.take();
  });
  parent.appendChild(button);
  return button;
}

// The bytes offered as a download, named pengorm-NAME-DATE-TIME.EXTENSION.
function download(blob, name, extension) {
  const stamp = new Date().toISOString().replace(/[-:]/g, '').replace(/\..*$/, '').replace('T', '-');
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = 'pengorm-' + (name ? name + '-' : '') + stamp + '.' + extension;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
}

// The player's pause: the Pause key (the module's), the Pause button and a
// pad's Start in play. The game's clock stands until the next key, the button
// again or Start again; the page says "paused" meanwhile.
class PauseControl {
  constructor(page) {
    this.page = page;
    this.paused = false;
    this.title = document.title;
    this.button = comfortButton(page, document.getElementById('comforts'), 'pause', 'Pause', () => this.toggle());
    this.button.disabled = true;
    this.badge = document.createElement('div');
    this.badge.id = 'paused';
    this.badge.textContent = 'paused';
    this.badge.hidden = true;
    page.box.appendChild(this.badge);
    page.addEventListener('paused', (e) => this.show(e.detail));
    page.addEventListener('state', (e) => {
      this.button.disabled = e.detail !== 'playing';
      if (e.detail !== 'playing')
        this.show(false);
    });
  }

  // The button, or a pad's Start in play.
  toggle() {
    if (this.page.state === 'playing')
      Module._web_pc_pause(this.paused ? 0 : 1);
  }

  show(paused) {
    this.paused = paused;
    this.badge.hidden = !paused;
    this.button.textContent = paused ? 'Go on' : 'Pause';
    this.button.setAttribute('aria-pressed', paused ? 'true' : 'false');
    document.title = paused ? this.title + ' (paused)' : this.title;
  }
}
