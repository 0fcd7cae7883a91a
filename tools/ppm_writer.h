// A picture of palette indices as a binary PPM, for looking at.
#pragma once

#include <cstdint>
#include <filesystem>

#include "tools/pcx_writer.h"

namespace picture {

// 320x200 indices through the palette's 8-bit components.
void write_ppm(const std::filesystem::path& path, const std::uint8_t* pixels, const Palette& palette);

}  // namespace picture
