// The monotonic clock through QueryPerformanceCounter, and sleeps at the 1 ms
// timer period, which Windows otherwise keeps at 15.6 ms.
#include <windows.h>

#include "machine/common/real_clock.h"

namespace machine {

std::int64_t monotonic_ns()
{
    static const std::int64_t per_second = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return static_cast<std::int64_t>(f.QuadPart);
    }();
    LARGE_INTEGER c{};
    QueryPerformanceCounter(&c);
    const std::int64_t ticks = c.QuadPart;
    return ticks / per_second * 1'000'000'000 + ticks % per_second * 1'000'000'000 / per_second;
}

void sleep_until_ns(std::int64_t deadline_ns)
{
    const std::int64_t left = deadline_ns - monotonic_ns();
    if (left <= 0)
        return;
    const std::int64_t ms = (left + 999'999) / 1'000'000;
    Sleep(ms >= INFINITE ? INFINITE : static_cast<DWORD>(ms));
}

void tighten_timer_slack() { timeBeginPeriod(1); }

}  // namespace machine
