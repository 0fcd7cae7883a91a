// What the web PC asks of its page: the functions of web/pc_library.js, which
// the module imports. Times are milliseconds on performance.now().
#pragma once

#include <cstdint>

extern "C" {

// The page's clock: performance.now().
double page_now();

// Returns to the page's event loop until the time has come (an asynchronous
// call: the module's stack is saved and restored around it), as one timer task
// that may wake a millisecond or so late, or sooner at page_wake(). An infinite
// deadline ends at page_wake() alone.
void page_sleep_until(double deadline_ms);

// Ends the sleep under way, if any, in a task of its own.
void page_wake();

// Whether the tab is hidden now, and whether the game's area lacks the keys
// (the focus is elsewhere): the reasons to pause a game that starts now has.
int page_unseen();
int page_lacks_keys();

// Hands over a frame of width x height pixels (RGBA bytes), to be drawn at the
// next animation frame; the latest one wins. Rows first to end - 1 are those
// that differ from the frame handed over before (none when first == end; all
// on a change of size).
void page_show(const std::uint8_t* rgba, int width, int height, int first, int end);

// The moment the game's poll of port 3DAh saw a retrace begin, that retrace's
// number on the game's clock, and the mode shown.
void page_frame_seen(double t_ms, double retrace_no, int mode);

// Whether the audio context runs yet: it may start after the first frame (the
// text screen and the fade are silent), and the speaker joins when it does.
int page_audio_ready();

// The audio context's rate, and the frames it has rendered so far.
double page_audio_rate();
double page_audio_frames();

// The speaker changes to divisor (0 is off) at context frame `at`; t_ms is the
// change's stamp on the game's clock (the benchmark's audio latency).
void page_speaker_change(double t_ms, double at, int divisor);

// Whether a key press (KeyboardEvent.code and its modifiers) is the page's own,
// which never reaches the game: the page keeps its keys in one table.
int page_owns_key(const char* code, int shift, int ctrl, int alt, int meta);

// The player's pause began (1) or ended (0): the page says "paused".
void page_paused(int on);

// A comfort key was pressed: 1 saves the picture (the page's Save picture), 2 mutes or unmutes.
void page_comfort(int which);

// The answer to the page's web_pc_fit_picture() or web_pc_sharp_canvas(): a width and a height.
void page_fitted(int w, int h);
}
