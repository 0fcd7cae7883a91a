// The host's monotonic clock, and sleeping to an absolute point on it.
#pragma once

#include <cstdint>

namespace machine {

// Nanoseconds on the monotonic clock.
std::int64_t monotonic_ns();

// Sleeps until the clock reads deadline_ns (returns at once if it has). A signal
// may end the sleep early; callers loop on their own condition.
void sleep_until_ns(std::int64_t deadline_ns);

// Asks the kernel to wake the calling thread on time rather than up to 50 us late.
void tighten_timer_slack();

}  // namespace machine
