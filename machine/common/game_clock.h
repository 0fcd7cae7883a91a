// The game's clock on a host that sleeps (the desktop and the web PCs): real
// time less what the host overslept, so the game still finds the retrace after
// a late delay and the next delay makes the time up. Port 3DAh and delay on it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "machine/common/retrace_watch.h"

namespace machine {

class GameClock {
public:
    struct Poll {
        bool retrace;          // bit 3 of 3DAh
        bool began;            // the game's frame is complete: show it now
        std::int64_t retrace_no;  // if began: that retrace's number on the game's clock
        std::int64_t look_ns;  // the host time to sleep to before answering, or -1
    };

    std::int64_t game_now(std::int64_t host_ns) const { return host_ns - lag_ns_; }

    // A read of 3DAh at host time host_ns. A poll that sees no change sleeps to
    // margin_ns short of the bit's next change (the caller spins the rest).
    Poll read_input_status(std::int64_t host_ns, std::int64_t margin_ns)
    {
        bool before = retrace_.last_bit();
        std::int64_t t = game_now(host_ns);
        RetraceWatch::Reading r = retrace_.read(t);
        Poll poll{r.retrace, r.began, 0, -1};
        if (r.began) {
            poll.retrace_no = r.started_ns / vga::period_ns;
            lag_ns_ += t - r.started_ns;  // the frame's delay is timed from the retrace itself
        } else if (r.retrace == before) {
            std::int64_t look = RetraceWatch::next_look_ns(t, margin_ns);
            if (look > t)
                poll.look_ns = look + lag_ns_;
        }
        return poll;
    }

    // delay(ms) called at host time host_ns: the absolute host time to sleep to.
    std::int64_t delay_deadline(std::int64_t host_ns, int ms) const
    {
        return game_now(host_ns) + ms * std::int64_t{1'000'000};
    }

    // The delay's sleep ended at host time host_ns: its oversleep is made up by the next.
    void delay_done(std::int64_t deadline_ns, std::int64_t host_ns)
    {
        lag_ns_ = std::max<std::int64_t>(0, host_ns - deadline_ns);
    }

private:
    RetraceWatch retrace_;
    std::int64_t lag_ns_ = 0;
};

}  // namespace machine
