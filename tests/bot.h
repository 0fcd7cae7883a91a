// A greedy player for long scripted games: it follows the head by the game's
// own rules, looks at each finished frame and types the turn for the next one.
#pragma once

#include "machine/headless/headless.h"

namespace bot {

class Player {
public:
    explicit Player(machine::HeadlessPc& pc) : pc_(pc) {}

    // Called from the PC's retrace hook with each finished frame.
    void look(const machine::HeadlessPc& pc);

    long turns() const { return turns_; }

private:
    machine::HeadlessPc& pc_;
    int x_ = 16, y_ = 104, rikt_ = 2;  // where frame 1 puts the head
    long turns_ = 0;
};

}  // namespace bot
