// The real PCs' host clock as their tests write it: nanoseconds.
#pragma once

#include <cstdint>

#include "machine/common/vga_timing.h"

namespace host_time {

inline constexpr std::int64_t ms = 1'000'000;
inline constexpr std::int64_t frame_ns = 5 * machine::vga::period_ns;  // a game's frame: five retraces

}  // namespace host_time
