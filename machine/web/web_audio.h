// The speaker's way out of a browser tab: the module stamps each change on the
// game's clock and posts it, as a context frame, to the page's worklet, which runs
// the desktop's synthesiser (built for it as a wasm module of its own) on the audio thread.
#pragma once

#include <cstdint>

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

    // The speaker changes at game time t (host time now); divisor 0 is off.
    void change(std::int64_t t_ns, std::int64_t now_ns, unsigned divisor);

    // The context's position at host time now, for the mapping of game time to frames.
    void observe(std::int64_t now_ns);

private:
    StreamClock clock_;
    double last_posted_ = 0;
};

}  // namespace machine::web
