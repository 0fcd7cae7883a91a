// Writes a 320x200, 8-bit, one-plane PCX (version 5) the way a standard encoder
// does, so the game's loader and any paint program read it alike.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace picture {

inline constexpr int width = 320;
inline constexpr int height = 200;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;  // 8-bit components; the game keeps the top six bits
    friend bool operator==(Rgb, Rgb) = default;
};

using Palette = std::array<Rgb, 256>;

// A whole picture: 64,000 palette indices row by row, and its palette.
struct Image {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(width * height, 0);
    Palette palette{};

    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// The run-length codes of one scan line: runs of 1 to 63 equal bytes, never
// across the line's end; a run longer than 1, or any byte of 192 or more, is
// written as 192 + length followed by the byte, every other byte as itself.
std::vector<std::uint8_t> encode_line(std::span<const std::uint8_t> line);

// The 128-byte header of a 320x200x8 picture in one plane, Encoding 1.
std::array<std::uint8_t, 128> header();

// Header, the 200 encoded lines, the byte 12 and the 768-byte palette.
std::vector<std::uint8_t> write_pcx(const Image& image);

}  // namespace picture
