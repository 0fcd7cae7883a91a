// The game's frames as the replay counts them.
#pragma once

namespace replay {

// Counts the game's frames and keyboard calls from what it read at port 3DAh:
// a frame ends at each read that finds the retrace bit set after one that found
// it clear, which is where the game's every retrace wait ends. So the count is
// the game's own, the same on every PC whatever its clock.
class FrameCounter {
public:
    bool status(unsigned char value);  // each read of 3DAh, as the game got it; true when a frame ended
    long frame() const { return frame_; }
    int ordinal() const { return ordinal_; }
    void next_call() { ++ordinal_; }

private:
    bool last_bit_ = true;  // a first read that finds it set starts no frame
    long frame_ = 0;
    int ordinal_ = 0;
};

}  // namespace replay
