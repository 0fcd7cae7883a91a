// The clock-seeded random numbers.
#pragma once

namespace machine {

class Random {
public:
    // Called once at start-up: seeds the generator from the clock (the headless
    // PC's clock reading is its configured seed).
    virtual void randomize() = 0;

    // Called by the placements and the slime moves, n >= 1: an int 0..n-1, (r·n) / 32,768.
    virtual int random(int n) = 0;

protected:
    ~Random() = default;
};

}  // namespace machine
