/*
 * Has app::png_bytes encode the pixels at four bytes each and turns its empty result into an
 * exception, so callers never receive an empty file.
 */
#include "tools/png_writer.h"

#include <stdexcept>

#include "app/common/picture_png.h"

namespace picture {

std::vector<std::uint8_t> write_png(int width, int height, std::span<const std::uint8_t> rgba)
{
    std::vector<std::uint8_t> png = app::png_bytes(rgba, width, height, 4);
    if (png.empty())
        throw std::invalid_argument("write_png: the pixels are not width x height RGBA");
    return png;
}

}  // namespace picture
