// The icons as PNG files: 8-bit RGBA, by the one PNG writer (app/common/picture_png.h).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace picture {

// A whole PNG file of width x height pixels, RGBA row by row (4 bytes a pixel).
std::vector<std::uint8_t> write_png(int width, int height, std::span<const std::uint8_t> rgba);

}  // namespace picture
