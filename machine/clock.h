// The millisecond wait, timed on the timer chip rather than the CPU.
#pragma once

namespace machine {

class Clock {
public:
    // Called by the fades, the frame's pacing and the end jingle: ms of real time.
    virtual void delay(int ms) = 0;

protected:
    ~Clock() = default;
};

}  // namespace machine
