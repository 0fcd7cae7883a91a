// The keyboard's own key repeat, as a PC keyboard's default typematic: the key
// pressed last repeats after 500 ms, then about 10.9 times a second, until it is
// released or another key goes down. The host's repeat settings play no part.
#pragma once

#include <cstdint>

namespace machine {

class Typematic {
public:
    static constexpr std::int64_t delay_ns = 500'000'000;
    static constexpr std::int64_t period_ns = 91'743'119;  // 1 s / 10.9
    static constexpr int none = -1;

    // Called by the event loop on a key going down (not on the host's repeats).
    void press(int key, std::int64_t t_ns)
    {
        key_ = key;
        next_ns_ = t_ns + delay_ns;
    }

    void release(int key)
    {
        if (key == key_)
            key_ = none;
    }

    void release_all() { key_ = none; }

    // Calls repeat(key) for each repeat due by t. A loop that fell far behind
    // (a stalled window) resumes from now instead of firing a burst.
    template <typename Repeat>
    void run_due(std::int64_t t_ns, Repeat&& repeat)
    {
        if (key_ == none || t_ns < next_ns_)
            return;
        if (t_ns - next_ns_ > 2 * period_ns)
            next_ns_ = t_ns;
        while (key_ != none && next_ns_ <= t_ns) {
            repeat(key_);
            next_ns_ += period_ns;
        }
    }

    // The time of the next repeat, or -1 when no key repeats.
    std::int64_t next_ns() const { return key_ == none ? -1 : next_ns_; }

private:
    int key_ = none;
    std::int64_t next_ns_ = 0;
};

}  // namespace machine
