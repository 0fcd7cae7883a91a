// The vertical timing of the VGA's 70 Hz modes (13h and 03h alike): 449 lines
// of 800 dots at 25.175 MHz, of which 2 lines are vertical retrace.
#pragma once

#include <cstdint>

namespace machine::vga {

inline constexpr std::int64_t line_ns = 31'778;          // 800 / 25.175 MHz = 31.7776 us
inline constexpr std::int64_t period_ns = 14'268'123;    // 449 lines: 70.086 Hz
inline constexpr std::int64_t retrace_ns = 2 * line_ns;  // bit 3 of 3DAh is set this long

// How far into its period t is; a retrace begins at every multiple of the period.
inline std::int64_t phase(std::int64_t t_ns) { return ((t_ns % period_ns) + period_ns) % period_ns; }

inline bool in_retrace(std::int64_t t_ns) { return phase(t_ns) < retrace_ns; }

// The first time after t at which the retrace bit changes.
inline std::int64_t next_edge(std::int64_t t_ns)
{
    std::int64_t start = t_ns - phase(t_ns);
    std::int64_t end = start + retrace_ns;
    return t_ns < end ? end : start + period_ns;
}

// The start of the first retrace strictly after t.
inline std::int64_t next_retrace_start(std::int64_t t_ns) { return t_ns - phase(t_ns) + period_ns; }

}  // namespace machine::vga
