// The start-up board exactly as the game makes it: the picture through the
// game's loader, the sprites captured from its strip, the walls drawn over it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "graphics/cells.h"
#include "machine/common/palette.h"

namespace picture {

struct Board {
    std::vector<std::uint8_t> screen;  // the whole frame buffer: 65,536 bytes, the first 64,000 shown
    machine::Dac dac{};                // as loaded: 6-bit components, register 255 untouched
    sprites strip{};
    std::uint8_t probe(int x, int y) const { return lasfarg(screen.data(), static_cast<i16>(x), static_cast<i16>(y)); }
};

// Either file may be empty: the game then runs on what the loader and the
// level step make of nothing.
Board start_up_board(std::span<const std::uint8_t> picture_bytes, std::span<const std::uint8_t> level_bytes);

}  // namespace picture
