// The speaker's way out of a browser tab: the desktop's synthesiser renders the
// speaker's timeline on the module's thread, ahead of the audio context, and the
// page's worklet plays each block at the context frame it was rendered for.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/common/realtime_pc.h"
#include "machine/common/speaker_synth.h"
#include "machine/common/stream_clock.h"

namespace machine::web {

class WebAudio {
public:
    // From a change's stamp on the game's clock to its samples leaving the worklet.
    static constexpr std::int64_t lead_ns = 40'000'000;
    // How far ahead of real time the stream is rendered, at each wake-up (10 ms
    // apart at most): enough for Chromium, which asks for about 10 ms at a time.
    // The rest of the lead is for the game's clock, which may trail real time by
    // what the page last overslept: its changes still come before their samples.
    static constexpr std::int64_t ahead_ns = 30'000'000;

    // Takes over the page's running audio context at host time now.
    explicit WebAudio(std::int64_t now_ns);

    // A change of the speaker, at the host time the real-time PC's timeline gave
    // it; and the earliest host time one can still sound at (what is not yet rendered).
    void play(const SpeakerChange& change);
    std::int64_t earliest_ns() const { return clock_.time_at(static_cast<double>(rendered_)); }

    // Renders the stream up to ahead_ns past now and hands it to the worklet.
    void pump(std::int64_t now_ns);

private:
    int rate_;
    SpeakerSynth synth_;
    StreamClock clock_;
    std::int64_t rendered_ = 0;  // the next context frame to render
    std::vector<std::int16_t> pcm_;
    std::vector<float> block_;
};

}  // namespace machine::web
