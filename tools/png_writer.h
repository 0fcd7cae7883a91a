// A minimal PNG encoder: 8-bit RGBA, no filtering, zlib's stored blocks. The
// icons are small, so there is nothing to gain from a compressor library.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace picture {

// CRC-32 as PNG and zlib's gzip use it (polynomial 0xEDB88320), over all of `bytes`.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

// The zlib stream of `bytes` in stored (uncompressed) blocks of at most 65,535 bytes.
std::vector<std::uint8_t> zlib_stored(std::span<const std::uint8_t> bytes);

// A whole PNG file of width x height pixels, RGBA row by row (4 bytes a pixel).
std::vector<std::uint8_t> write_png(int width, int height, std::span<const std::uint8_t> rgba);

}  // namespace picture
