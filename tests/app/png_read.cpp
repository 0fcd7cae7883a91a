/*
 * Decodes PNG bytes held in memory into a vector of pixels, through a copy of stb_image private to
 * this source.
 */
#include "tests/app/png_read.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace testing_png {

std::optional<Image> read_png(std::span<const std::uint8_t> png, int channels)
{
    int w = 0, h = 0, had = 0;
    stbi_uc* p = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &had, channels);
    if (!p)
        return std::nullopt;
    // Sized by the channels asked for, not by had: stb converts to that count.
    Image image{w, h, std::vector<std::uint8_t>(p, p + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * static_cast<std::size_t>(channels))};
    stbi_image_free(p);
    return image;
}

}  // namespace testing_png
