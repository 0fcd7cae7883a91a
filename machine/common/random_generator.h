// The random numbers' generator the backends share, and the PC's scaling of its values.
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

// random(n) of a generator value r, 0..32767: (r·n) / 32,768.
inline int scale_random(int r, int n) { return static_cast<int>((static_cast<std::int64_t>(r) * n) / 32768); }

}  // namespace machine
