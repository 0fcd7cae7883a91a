// The VGA's 8x16 text font: code page 437, 16 rows of 8 dots per character,
// the leftmost dot in the top bit.
#pragma once

#include <array>
#include <cstdint>

namespace machine {

extern const std::array<std::uint8_t, 256 * 16> font8x16;

}  // namespace machine
