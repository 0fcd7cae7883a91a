// A PNG read back through stb_image, as any viewer would read it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace testing_png {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // `channels` bytes a pixel, row by row
};

// Nothing when stb_image refuses the bytes.
std::optional<Image> read_png(std::span<const std::uint8_t> png, int channels);

}  // namespace testing_png
