// The desktop icon, drawn from the game's own sprites: a few 8x8 cells of the
// board scaled by whole pixels, so every size stays sharp.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/picture_sources.h"

namespace picture {

inline constexpr int icon_sizes[] = {16, 24, 32, 48, 64, 128, 256};

// size x size RGBA pixels; the floor (colour 0) is transparent. A size that is
// not a whole multiple of the 16- or 24-pixel motif is an std::invalid_argument.
std::vector<std::uint8_t> draw_icon(const Palette& palette, const ArtFile& sprites, int size);

}  // namespace picture
