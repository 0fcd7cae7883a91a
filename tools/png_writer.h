// A PNG encoder for the icons: 8-bit RGBA, no filtering, deflated by zlib.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace picture {

// A whole PNG file of width x height pixels, RGBA row by row (4 bytes a pixel).
std::vector<std::uint8_t> write_png(int width, int height, std::span<const std::uint8_t> rgba);

}  // namespace picture
