// Port 3DAh on the real clock: the retrace bit from the VGA timing, with the
// one allowance a sleeping host needs: a retrace that began since the previous
// read, while the game was polling, is reported even if it is already over.
#pragma once

#include <cstdint>

#include "machine/common/vga_timing.h"

namespace machine {

class RetraceWatch {
public:
    struct Reading {
        bool retrace;             // bit 3
        bool began;               // 0 -> 1 since the previous read: the game's frame is complete
        std::int64_t started_ns;  // when that retrace began (if began)
    };

    // Called at each read of 3DAh with the read's time.
    Reading read(std::int64_t t_ns)
    {
        Reading r{vga::in_retrace(t_ns), false, 0};
        if (!last_bit_) {
            if (r.retrace) {
                r.began = true;
                r.started_ns = t_ns - vga::phase(t_ns);
            } else if (polled_ && t_ns - last_ns_ < vga::period_ns && vga::next_retrace_start(last_ns_) <= t_ns) {
                // The host overslept the whole 64 us retrace: the game still sees it.
                r.retrace = r.began = true;
                r.started_ns = vga::next_retrace_start(last_ns_);
            }
        }
        last_bit_ = r.retrace;
        last_ns_ = t_ns;
        polled_ = true;
        return r;
    }

    // When a poll that just returned `bit` should look again: just before the
    // next change of the bit (the caller spins the last stretch).
    static std::int64_t next_look_ns(std::int64_t t_ns, std::int64_t margin_ns)
    {
        return vga::next_edge(t_ns) - margin_ns;
    }

    bool last_bit() const { return last_bit_; }

private:
    bool last_bit_ = false;
    bool polled_ = false;
    std::int64_t last_ns_ = 0;
};

}  // namespace machine
