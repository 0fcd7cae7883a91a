#include "tools/pcx_writer.h"

namespace picture {

namespace {

void put16(std::array<std::uint8_t, 128>& h, std::size_t at, int value)
{
    h[at] = static_cast<std::uint8_t>(value & 0xFF);
    h[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

std::vector<std::uint8_t> encode_line(std::span<const std::uint8_t> line)
{
    std::vector<std::uint8_t> out;
    out.reserve(line.size() + line.size() / 4);
    for (std::size_t i = 0; i < line.size();) {
        const std::uint8_t value = line[i];
        std::size_t run = 1;
        while (run < 63 && i + run < line.size() && line[i + run] == value)
            ++run;
        if (run > 1 || value >= 192)
            out.push_back(static_cast<std::uint8_t>(192 + run));
        out.push_back(value);
        i += run;
    }
    return out;
}

std::array<std::uint8_t, 128> header()
{
    std::array<std::uint8_t, 128> h{};
    h[0] = 10;  // ZSoft
    h[1] = 5;   // version 5: 256-colour palette at the end
    h[2] = 1;   // run-length encoding
    h[3] = 8;   // bits per pixel in a plane
    put16(h, 4, 0);
    put16(h, 6, 0);
    put16(h, 8, width - 1);
    put16(h, 10, height - 1);
    put16(h, 12, width);  // resolution fields: the screen's own
    put16(h, 14, height);
    h[65] = 1;            // planes
    put16(h, 66, width);  // bytes per line (even, as the format asks)
    put16(h, 68, 1);      // palette info: colour
    put16(h, 70, width);  // screen size
    put16(h, 72, height);
    return h;
}

std::vector<std::uint8_t> write_pcx(const Image& image)
{
    auto h = header();
    std::vector<std::uint8_t> out(h.begin(), h.end());
    for (int y = 0; y < height; ++y) {
        auto codes = encode_line(std::span(image.pixels).subspan(static_cast<std::size_t>(y * width), width));
        out.insert(out.end(), codes.begin(), codes.end());
    }
    out.push_back(12);
    for (const Rgb& c : image.palette)
        out.insert(out.end(), {c.r, c.g, c.b});
    return out;
}

}  // namespace picture
