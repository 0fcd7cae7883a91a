// The site's files, fetched all at once: the module, its code, the picture and
// the level, with the bytes so far of the total on the start screen meanwhile.
'use strict';
/* exported loadSite */

const dataFiles = '@PENGORM_DATA_FILES_JS@'.split(',');  // machine/files.h's names, put in by the build
const siteFiles = ['pengorm.wasm', 'pengorm.js'].concat(dataFiles);

function kib(bytes) { return Math.round(bytes / 1024); }

// Resolves when every file is in and the module's code is running; say(text) shows the progress.
async function loadSite(module, say) {
  const responses = await Promise.all(siteFiles.map((name) => fetch(name).then((response) => {
    if (!response.ok)
      throw new Error('cannot read ' + name + ' (' + response.status + ')');
    return response;
  })));
  const sizes = responses.map((r) => Number(r.headers.get('Content-Length')) || 0);
  const total = sizes.every((n) => n > 0) ? sizes.reduce((a, n) => a + n, 0) : 0;  // 0: a server that does not say
  let got = 0;
  const progress = () => say('Loading… ' + kib(got) + (total ? ' of ' + kib(total) : '') + ' KiB');
  progress();
  const bodies = await Promise.all(responses.map(async (response) => {
    const reader = response.body.getReader();
    const chunks = [];
    let length = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      chunks.push(value);
      length += value.length;
      got += value.length;
      progress();
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const c of chunks) {
      bytes.set(c, at);
      at += c.length;
    }
    return bytes;
  }));
  const file = (name) => bodies[siteFiles.indexOf(name)];
  module.wasmBinary = file('pengorm.wasm');
  module.preRun = [() => {
    module.FS.mkdir('/data');
    for (const name of dataFiles)
      module.FS.writeFile('/data/' + name, file(name));
  }];
  const script = document.createElement('script');
  script.src = URL.createObjectURL(new Blob([file('pengorm.js')], {type: 'text/javascript'}));
  document.body.appendChild(script);
}
