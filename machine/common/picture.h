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
    std::array<std::uint8_t, screen_bytes> pixels{};  // mode 13h
    TextScreen text{};                                // mode 03h
    Dac dac{};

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
};

}  // namespace machine
