// The speaker's way out of a browser tab: the module posts each change, as a
// context frame, to the page's worklet, which runs the desktop's synthesiser
// (built for it as a wasm module of its own) on the audio thread.
#pragma once

#include <cstdint>

#include "machine/common/realtime_pc.h"
#include "machine/common/stream_clock.h"

namespace machine::web {

class WebAudio {
public:
    // From a change's stamp on the game's clock to its samples leaving the worklet.
    // Chromium renders about 10 ms at a time, so the worklet may be that far ahead
    // of the context time the page reads; the rest is for the message's way there
    // and for the game's clock, which may trail real time by what the page last overslept.
    static constexpr std::int64_t lead_ns = 20'000'000;

    // Takes over the page's running audio context at host time now.
    explicit WebAudio(std::int64_t now_ns);

    // A change of the speaker at the host time the real-time PC's timeline gave it
    // (host time now); one that comes too late the worklet sounds at once.
    void play(const SpeakerChange& change, std::int64_t now_ns);

    // The host time of the context frame now playing: no change can sound before it.
    std::int64_t earliest_ns(std::int64_t now_ns);

private:
    void observe(std::int64_t now_ns);  // the context's position at host time now, for the mapping

    StreamClock clock_;
};

}  // namespace machine::web
