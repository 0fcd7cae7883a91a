/*
 * Writes a short text header, then looks each index up in the palette and puts out its three
 * components as raw bytes.
 */
#include "tools/ppm_writer.h"

#include <fstream>
#include <string>

#include "tools/picture_sources.h"

namespace picture {

// The pointer carries no length: it must lead to at least 64,000 indices.
void write_ppm(const std::filesystem::path& path, const std::uint8_t* pixels, const Palette& palette)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << ' ' << height << "\n255\n";
    for (int i = 0; i < width * height; ++i) {
        const Rgb c = palette[pixels[i]];
        out.put(static_cast<char>(c.r)).put(static_cast<char>(c.g)).put(static_cast<char>(c.b));
    }
    if (!out.flush())
        throw SourceError(path.string() + ": cannot be written");
}

}  // namespace picture
