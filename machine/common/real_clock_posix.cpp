// The monotonic clock through clock_gettime and clock_nanosleep (TIMER_ABSTIME).
#include "machine/common/real_clock.h"

#include <sys/prctl.h>
#include <time.h>

namespace machine {

// Reads and sleeps on one clock, CLOCK_MONOTONIC, so a deadline reckoned from monotonic_ns() can
// go straight to sleep_until_ns.
std::int64_t monotonic_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void sleep_until_ns(std::int64_t deadline_ns)
{
    if (deadline_ns <= monotonic_ns())
        return;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadline_ns / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(deadline_ns % 1'000'000'000);
    // The time is absolute, so a delay between the check above and this call does not lengthen the
    // sleep.
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
}

void tighten_timer_slack() { prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

}  // namespace machine
