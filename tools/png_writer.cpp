/*
 * Builds a PNG in memory: the signature, then IHDR, IDAT and IEND in that order, each framed by
 * chunk. write_png puts a filter byte before each row, and deflated compresses all rows together
 * into a single IDAT. Pixels that do not match the dimensions, or a zlib error, end in an
 * exception instead of a partial result.
 */
#include "tools/png_writer.h"

#include <zlib.h>

#include <stdexcept>

namespace picture {

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // Highest byte first, as PNG asks: 320 is written 0, 0, 1, 64.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A chunk: its length, its type, its data, and the CRC-32 of type and data.
void chunk(std::vector<std::uint8_t>& out, const char (&type)[5], std::span<const std::uint8_t> data)
{
    put32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length, which the CRC leaves out.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // Made after the inserts, as they may move the vector's storage.
    const auto checked = std::span(out).subspan(start);
    put32(out, static_cast<std::uint32_t>(crc32(0L, checked.data(), static_cast<uInt>(checked.size()))));
}

std::vector<std::uint8_t> deflated(const std::vector<std::uint8_t>& bytes)
{
    // compressBound gives the worst case; compress2 then sets size to the bytes used, and the
    // resize cuts off the rest.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("write_png: zlib could not compress the pixels");
    out.resize(size);
    return out;
}

}  // namespace

std::vector<std::uint8_t> write_png(int width, int height, std::span<const std::uint8_t> rgba)
{
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        throw std::invalid_argument("write_png: the pixels are not width x height RGBA");
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    chunk(out, "IHDR", header);

    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> raw;
    // One more byte a row for the filter type: 16x16 pixels give (64 + 1) * 16 = 1040 bytes.
    raw.reserve((row + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter type None
        auto line = rgba.subspan(static_cast<std::size_t>(y) * row, row);
        raw.insert(raw.end(), line.begin(), line.end());
    }
    chunk(out, "IDAT", deflated(raw));
    chunk(out, "IEND", {});
    return out;
}

}  // namespace picture
