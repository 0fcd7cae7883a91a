// What the monitor shows at one moment: the mode, the frame buffer or the text
// screen, and the DAC. The game's thread hands one over; the display draws it.
#pragma once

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
};

}  // namespace machine
