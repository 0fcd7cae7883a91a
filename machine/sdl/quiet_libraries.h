// The system libraries under SDL kept from writing where the game does not:
// their complaints on standard error, and the sound server's files under HOME.
// Each is done only where the library could not have worked anyway.
#pragma once

namespace machine::sdl {

// Before SDL's audio starts: ALSA's own messages (eight lines when there is no
// sound card) go nowhere; the game says in one line that it plays silent.
void quiet_alsa();

// Before SDL's video starts: where no Wayland compositor can be reached (no
// socket where libwayland looks), libwayland's complaint about that goes
// nowhere; SDL's failure is the game's own line.
void quiet_wayland_where_absent();

// A private runtime directory for the PulseAudio client where the user has
// none (XDG_RUNTIME_DIR unset) and no server of the user's can be running:
// else the client's probe leaves a link under HOME and a directory in /tmp.
// Made by prepare() before any thread of SDL's, removed by done() once SDL's
// audio has started (the client needs it no longer).
class PulseRuntime {
public:
    void prepare();
    void done();
    ~PulseRuntime() { done(); }

private:
    bool made_ = false;
    char dir_[64] = {};
};

}  // namespace machine::sdl
