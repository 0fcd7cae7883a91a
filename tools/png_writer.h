// A minimal PNG encoder: 8-bit RGBA, no filtering, deflated with the fixed
// Huffman codes. The icons are sprites scaled by whole pixels, so long repeats
// (a pixel's run within a row, a row the same as the one above) are nearly all
// there is to find, and no compressor library is needed to find them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace picture {

// CRC-32 as PNG and zlib's gzip use it (polynomial 0xEDB88320), over all of `bytes`.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

// The zlib stream of `bytes` as one deflate block of fixed Huffman codes, its
// repeats found within the last 32 KiB.
std::vector<std::uint8_t> zlib_compressed(std::span<const std::uint8_t> bytes);

// A whole PNG file of width x height pixels, RGBA row by row (4 bytes a pixel).
std::vector<std::uint8_t> write_png(int width, int height, std::span<const std::uint8_t> rgba);

}  // namespace picture
