// The real PCs' game clock: a host that oversleeps its waits still shows every
// frame five retraces apart, and only a frame whose own work overruns the 2.3 ms
// between its delay and the retrace loses one, as on the PC.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host_time.h"
#include "machine/common/game_clock.h"
#include "machine/common/vga_timing.h"

namespace {

using host_time::ms;
using host_time::frame_ns;

struct Host {
    std::int64_t poll_oversleep = 0;   // how late each sleep of a poll wakes
    std::int64_t delay_oversleep = 0;  // how late the delay's sleep wakes
    std::int64_t work = 0;             // the frame's own work between its delay and its retrace wait
};

// The game's frames on the clock: waitretrace (polls, sleeping where the clock
// says), delay(69), the frame's work. The host times at which each retrace was seen.
std::vector<std::int64_t> frames_seen(Host host, int frames)
{
    machine::GameClock clock;
    std::int64_t t = 3 * ms;
    std::vector<std::int64_t> seen;
    auto poll = [&] {
        machine::GameClock::Poll p = clock.read_input_status(t, 200'000);
        if (p.look_ns >= 0)
            t = p.look_ns + host.poll_oversleep;
        else
            t += 1'000;  // the game's loop around the read
        return p;
    };
    while (static_cast<int>(seen.size()) < frames) {
        while (poll().retrace) {
        }
        for (;;) {
            std::int64_t at = t;
            machine::GameClock::Poll p = poll();
            if (p.began) {
                seen.push_back(at);
                break;
            }
        }
        std::int64_t deadline = clock.delay_deadline(t, 69);
        t = deadline + host.delay_oversleep;
        clock.delay_done(deadline, t);
        t += host.work;
    }
    return seen;
}

TEST(GameClock, OversleptWaitsStillGiveFramesOfFiveRetraces)
{
    for (Host host : {Host{}, Host{1 * ms, 0, 0}, Host{0, 2 * ms, 0}, Host{3 * ms, 5 * ms, 0}, Host{0, 12 * ms, 0},
                      Host{0, 0, 2 * ms}}) {
        SCOPED_TRACE(testing::Message() << host.poll_oversleep << " " << host.delay_oversleep << " " << host.work);
        std::vector<std::int64_t> seen = frames_seen(host, 50);
        // Each frame is seen late by at most what the host overslept, never a retrace later.
        for (std::size_t i = 1; i < seen.size(); ++i) {
            std::int64_t early = frame_ns * static_cast<std::int64_t>(i) - (seen[i] - seen[0]);
            EXPECT_LT(early, 1 * ms) << i;
            EXPECT_GT(early, -(host.poll_oversleep + host.delay_oversleep + 1 * ms)) << i;
        }
    }
}

TEST(GameClock, AFrameWhoseWorkOverrunsTheRetraceTakesSix)
{
    std::vector<std::int64_t> seen = frames_seen(Host{0, 0, 3 * ms}, 10);
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_NEAR(static_cast<double>(seen[i] - seen[i - 1]), 6.0 * machine::vga::period_ns, 0.5 * ms) << i;
}

}  // namespace
