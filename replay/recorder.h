// The recorder: a replay made from what passed as the game ran.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "replay/frame_counter.h"
#include "replay/replay.h"

namespace replay {

// What the replay's PC tells as the game's input passes: the seed randomize used, every
// read of 3DAh, every kbhit and getch answer, the text the game printed.
class Recorder {
public:
    void seed(std::uint32_t s) { replay_.seed = s; }
    void status(unsigned char value);
    void kbhit(int answer);
    void getch(int code);
    void text(std::string_view text);

    bool stopped() const { return stopped_; }  // full: the rest of the game goes unrecorded
    // The replay so far: finished (the game ended) or stopped where it is now.
    // The caller fills in the data files.
    Replay result(bool finished) const;

private:
    void add(Answer a);
    void stop_in_frame();

    FrameCounter counter_;
    Replay replay_;
    std::size_t answer_bytes_ = 0;  // an over-estimate of their encoding
    bool stopped_ = false;
};

}  // namespace replay
