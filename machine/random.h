// The clock-seeded random numbers.
#pragma once

#include <cstdint>

namespace machine {

// The generator both backends share: a 32-bit linear congruential generator
// whose top 15 bits are the value r, 0..32767.
class Generator {
public:
    void seed(std::uint32_t s) { state_ = s; }
    int next()
    {
        state_ = state_ * 747796405u + 2891336453u;
        return static_cast<int>((state_ >> 17) & 0x7FFF);
    }

private:
    std::uint32_t state_ = 1;
};

class Random {
public:
    // Called once at start-up: seeds the generator from the clock (the headless
    // PC's clock reading is its configured seed).
    virtual void randomize() = 0;

    // Called by the placements and the slime moves, n >= 1: an int 0..n-1, (r·n) / 32,768.
    virtual int random(int n) = 0;

protected:
    ~Random() = default;
    static int scale(int r, int n) { return static_cast<int>((static_cast<std::int64_t>(r) * n) / 32768); }
};

}  // namespace machine
