// The picture as a PNG, as Print saves it on the desktop and Save picture on the
// page: 1600x1200, 4:3 with every pixel of mode 13h 5x6 (the text screen's
// 720x400 fitted to the same size), nearest-neighbour.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "machine/common/picture.h"

namespace app {

inline constexpr int shot_width = 1600, shot_height = 1200;

// The picture as shot_width x shot_height RGB pixels, row by row.
std::vector<std::uint8_t> shot_pixels(const machine::Picture& picture);

// Pixels of `channels` bytes each (3: RGB, 4: RGBA), row by row, as a whole PNG
// file of 8 bits a channel; empty when they are not width x height of them.
std::vector<std::uint8_t> png_bytes(std::span<const std::uint8_t> pixels, int width, int height, int channels);

// The picture's PNG: png_bytes of shot_pixels.
std::vector<std::uint8_t> picture_png(const machine::Picture& picture);

}  // namespace app
