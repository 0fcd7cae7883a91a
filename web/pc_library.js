// The module's imports from the page (machine/web/page.h): each hands over to
// the page object of page.js, which owns the canvas, the audio and the start screen.
mergeInto(LibraryManager.library, {
  page_sleep_until: function(deadline, precise) {
    Asyncify.handleSleep(function(wakeUp) { Module.page.sleepUntil(deadline, precise !== 0, wakeUp); });
  },
  page_wait_for_player: function(again) {
    Asyncify.handleSleep(function(wakeUp) { Module.page.waitForPlayer(again !== 0, wakeUp); });
  },
  page_show: function(rgba, width, height) {
    Module.page.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
  },
  page_now: function() { return Module.page.clock.now(); },
  page_audio_ready: function() { return Module.page.audio.ready ? 1 : 0; },
  page_frame_seen: function(t, mode) { Module.page.frameSeen(t, mode); },
  page_audio_rate: function() { return Module.page.audio.context.sampleRate; },
  page_audio_frames: function() {
    var context = Module.page.audio.context;
    return Math.round(context.currentTime * context.sampleRate);
  },
  page_audio_post: function(first, samples, n) {
    Module.page.audio.post(first, HEAPF32.slice(samples >> 2, (samples >> 2) + n));
  },
  page_speaker_change: function(t, at, late) { Module.page.audio.changed(t, at, late !== 0); },
});
