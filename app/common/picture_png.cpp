// stb_image_write's PNG: one header, built for the desktop, mingw and Emscripten alike.
#include "app/common/picture_png.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO  // bytes in memory; the caller writes them whole
#include <stb_image_write.h>

namespace app {

// Draws the picture at its own size first, then picks one source pixel for each pixel of the shot,
// without blending.
std::vector<std::uint8_t> shot_pixels(const machine::Picture& picture)
{
    const int w = picture.width(), h = picture.height();
    std::vector<std::uint32_t> source(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    machine::draw(picture, machine::argb8888, source.data(), w);
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(shot_width) * shot_height * 3);
    for (int y = 0; y < shot_height; ++y) {
        // Multiplied before dividing, as h / shot_height alone would be 0. With 200 rows, y * 200
        // / 1200 repeats each row six times, and the last, 1199, gives row 199.
        const std::uint32_t* row = source.data() + static_cast<std::size_t>(y * h / shot_height) * static_cast<std::size_t>(w);
        for (int x = 0; x < shot_width; ++x) {
            const std::uint32_t p = row[x * w / shot_width];
            // The casts keep the low eight bits of each shift, giving red, green, blue; alpha is
            // left out.
            rgb.push_back(static_cast<std::uint8_t>(p >> 16));
            rgb.push_back(static_cast<std::uint8_t>(p >> 8));
            rgb.push_back(static_cast<std::uint8_t>(p));
        }
    }
    return rgb;
}

std::vector<std::uint8_t> png_bytes(std::span<const std::uint8_t> pixels, int width, int height, int channels)
{
    // The encoder gets a bare pointer with no length, so the size must match first: a shot is 1600
    // x 1200 x 3 = 5,760,000 bytes.
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(channels))
        return {};
    std::vector<std::uint8_t> out;
    // It captures nothing, so that it converts to the plain function pointer the C library takes;
    // `out` arrives through `to`.
    auto append = [](void* to, void* data, int size) {
        auto* bytes = static_cast<const std::uint8_t*>(data);
        static_cast<std::vector<std::uint8_t>*>(to)->insert(static_cast<std::vector<std::uint8_t>*>(to)->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &out, width, height, channels, pixels.data(), width * channels))
        return {};
    return out;
}

std::vector<std::uint8_t> picture_png(const machine::Picture& picture)
{
    return png_bytes(shot_pixels(picture), shot_width, shot_height, 3);
}

}  // namespace app
