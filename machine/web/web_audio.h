// The speaker's way out of a browser tab: the desktop's synthesiser renders the
// speaker's timeline on the module's thread, ahead of the audio context, and the
// page's worklet plays each block at the context frame it was rendered for.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/common/speaker_synth.h"
#include "machine/common/stream_clock.h"

namespace machine::web {

class WebAudio {
public:
    // From a change's stamp to its samples leaving the worklet. The module renders
    // at each wake-up (10 ms apart at most), and Chromium asks for a block of
    // about 10 ms at a time: the lead covers both with room to spare.
    static constexpr std::int64_t lead_ns = 30'000'000;

    // Takes over the page's running audio context at host time now.
    explicit WebAudio(std::int64_t now_ns);

    // The speaker changes at host time t; divisor 0 is off.
    void change(std::int64_t t_ns, unsigned divisor);

    // Renders the stream up to now plus the lead and hands it to the worklet.
    void pump(std::int64_t now_ns);

    double latency_ms() const { return static_cast<double>(lead_ns) / 1e6; }
    long late_changes() const { return late_; }

private:
    int rate_;
    SpeakerSynth synth_;
    StreamClock clock_;
    std::int64_t rendered_ = 0;  // the next context frame to render
    double last_posted_ = 0;
    long late_ = 0;
    std::vector<std::int16_t> pcm_;
    std::vector<float> block_;
};

}  // namespace machine::web
