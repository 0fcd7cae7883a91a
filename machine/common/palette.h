// The palettes the video BIOS loads on a mode set, and text attributes.
#pragma once

#include <array>
#include <cstdint>

namespace machine {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;  // DAC components, 0..63
    friend bool operator==(Rgb, Rgb) = default;
};

using Dac = std::array<Rgb, 256>;

// The DAC's registers as a host's 32-bit pixels (see picture.h).
using Colours = std::array<std::uint32_t, 256>;

// Mode 13h: the 16 text colours, 16 greys, 216 hues in 9 rings, 8 black (255 is black).
const Dac& default_graphics_dac();

// Mode 03h: the 64 EGA colours in registers 0..63 (7 is 42, 42, 42), repeated above.
const Dac& default_text_dac();

// The attribute controller of the text mode: attribute colour 0..15 -> DAC register.
inline constexpr std::array<std::uint8_t, 16> text_attribute_palette = {0,  1,  2,  3,  4,  5,  20, 7,
                                                                        56, 57, 58, 59, 60, 61, 62, 63};

// A 6-bit DAC component as 8 bits.
inline constexpr std::uint8_t dac_to_8bit(std::uint8_t c) { return static_cast<std::uint8_t>((c * 255 + 31) / 63); }

}  // namespace machine
