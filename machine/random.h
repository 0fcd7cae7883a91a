// The clock-seeded random numbers.
#pragma once

#include <cstdint>

namespace machine {

class Random {
public:
    // Called once at start-up: seeds the generator from the clock (the headless
    // PC's clock reading is its configured seed).
    virtual void randomize() = 0;

    // Called instead of randomize when a kept game is played again: seeds the
    // generator with `value` itself, as randomize would with a clock that read it.
    virtual void seed(std::uint32_t value) = 0;

    // Called after randomize when a game is kept: the value the generator was
    // last seeded with.
    virtual std::uint32_t last_seed() const = 0;

    // Called by the placements and the slime moves, n >= 1: an int 0..n-1, (r·n) / 32,768.
    virtual int random(int n) = 0;

protected:
    ~Random() = default;
};

}  // namespace machine
