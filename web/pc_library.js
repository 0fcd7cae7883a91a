// The module's imports from the page (machine/web/page.h): each hands over to
// the page object of page.js, which owns the canvas, the audio and the start screen.
mergeInto(LibraryManager.library, {
  page_sleep_until: function(deadline) {
    Asyncify.handleSleep(function(wakeUp) { Module.page.sleepUntil(deadline, wakeUp); });
  },
  page_wait_for_player: function(again) {
    Asyncify.handleSleep(function(wakeUp) { Module.page.waitForPlayer(again !== 0, wakeUp); });
  },
  page_show: function(rgba, width, height, first, end) {
    Module.page.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, first, end);
  },
  page_now: function() { return performance.now(); },
  page_wake: function() { Module.page.wakeNow(); },
  page_unseen: function() { return document.hidden ? 1 : 0; },
  page_lacks_keys: function() { return Module.page.focus.lacksKeys() ? 1 : 0; },
  page_audio_ready: function() { return Module.page.speaker.ready ? 1 : 0; },
  page_frame_seen: function(t, retrace, mode) { Module.page.frameSeen(t, retrace, mode); },
  page_audio_rate: function() { return Module.page.speaker.context.sampleRate; },
  page_audio_frames: function() { return Module.page.speaker.frames(); },
  page_speaker_change: function(t, at, divisor) { Module.page.speaker.change(t, at, divisor); },
  page_owns_key: function(code, shift, ctrl, alt, meta) {
    const press = {code: UTF8ToString(code), shiftKey: !!shift, ctrlKey: !!ctrl, altKey: !!alt, metaKey: !!meta};
    return Module.page.ownsKey(press) ? 1 : 0;
  },
  // The player's pause (comforts.js), and the comfort keys (picture_save.js, settings.js).
  page_paused: function(on) { Module.page.emit('paused', on !== 0); },
  page_comfort: function(which) {
    if (which === 1)
      Module.page.pictures.save();
    else
      Module.page.settings.setMuted(!Module.page.settings.muted);
  },
  page_fitted: function(w, h) { Module.page.fitted = [w, h]; },
});
