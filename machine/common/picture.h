// What the monitor shows at one moment: the mode, the frame buffer or the text
// screen, and the DAC. The game's thread hands one over; the display draws it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "machine/common/palette.h"
#include "machine/common/text_screen.h"
#include "machine/video.h"

namespace machine {

struct Picture {
    int mode = mode_text;
    // Mode 13h; not set (nor its memory touched) until that mode is shown.
    std::array<std::uint8_t, screen_bytes> pixels;
    TextScreen text{};  // mode 03h
    Dac dac{};
    bool cursor_on = true;  // the text cursor's blink, as it stands

    // int 10h, AH=00h, as the real PCs keep it: 13h also clears the 64 KiB frame
    // buffer `vram`; each mode loads its default palette.
    void set_mode(int new_mode, unsigned char* vram)
    {
        mode = new_mode;
        if (mode == mode_graphics) {
            std::fill(vram, vram + frame_buffer_size, 0);
            dac = default_graphics_dac();
        } else {
            text.clear();
            dac = default_text_dac();
        }
    }

    // int 10h, AX=1010h: components 0..63, extra bits dropped as the DAC does.
    void set_dac(int reg, int red, int green, int blue)
    {
        dac[static_cast<std::size_t>(reg & 255)] = {static_cast<std::uint8_t>(red & 63),
                                                    static_cast<std::uint8_t>(green & 63),
                                                    static_cast<std::uint8_t>(blue & 63)};
    }

    int width() const { return mode == mode_graphics ? 320 : TextScreen::width; }
    int height() const { return mode == mode_graphics ? 200 : TextScreen::height; }
};

// Where a host's 32-bit pixel keeps each 8-bit component.
struct PixelFormat {
    int red_shift, green_shift, blue_shift;  // alpha, always opaque, takes the byte left over
};
inline constexpr PixelFormat argb8888{16, 8, 0};    // 0xAARRGGBB: SDL's ARGB8888
inline constexpr PixelFormat rgba_bytes{0, 8, 16};  // R, G, B, A in memory (little-endian): a canvas's ImageData

// The DAC's 256 registers as pixels of a format: what both screens are drawn through.
Colours colours_of(const Dac& dac, PixelFormat format);

// Draws the picture into width() x height() pixels, `pitch` pixels from one row
// to the next: mode 13h through its DAC, or the text screen with its cursor.
void draw(const Picture& picture, PixelFormat format, std::uint32_t* out, int pitch);

}  // namespace machine
