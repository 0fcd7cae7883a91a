// What the web PC asks of its page: the functions of web/pc_library.js, which
// the module imports. Times are milliseconds on performance.now().
#pragma once

#include <cstdint>

extern "C" {

// The page's clock: performance.now() less the time the tab was hidden, so the
// PC stops while no one sees it and goes on as if no time had passed.
double page_now();

// Returns to the page's event loop until the time has come (an asynchronous
// call: the module's stack is saved and restored around it). A precise wake
// is on time to a fraction of a millisecond; any other may be a few late.
void page_sleep_until(double deadline_ms, int precise);

// Hands over a frame of width x height pixels (RGBA bytes), to be drawn whole
// at the next animation frame; the latest one wins.
void page_show(const std::uint8_t* rgba, int width, int height);

// The moment the game's poll of port 3DAh saw a retrace begin, in the mode shown.
void page_frame_seen(double t_ms, int mode);

// Whether the audio context runs yet: it may start after the first frame (the
// text screen and the fade are silent), and the speaker joins when it does.
int page_audio_ready();

// The audio context's rate, and the frames it has rendered so far.
double page_audio_rate();
double page_audio_frames();

// n samples for the worklet, the first to play at context frame `first`.
void page_audio_post(double first, const float* samples, int n);

// A speaker change stamped at t_ms, to sound at context frame `at` (the
// benchmark's audio latency); late: it came after that frame was rendered.
void page_speaker_change(double t_ms, double at, int late);
}
