// A picture as a host's pixels, through one table of the DAC's 256 colours.
#include "machine/common/picture.h"

namespace machine {

Colours colours_of(const Dac& dac, PixelFormat format)
{
    Colours colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const Rgb c = dac[i];
        // The inverted masks set every bit outside the three components, which makes alpha opaque
        // wherever the format keeps it: argb8888 starts from 0xFF000000. The three shifts must
        // therefore name different bytes.
        colours[i] = ~((0xFFu << format.red_shift) | (0xFFu << format.green_shift) | (0xFFu << format.blue_shift)) |
                     static_cast<std::uint32_t>(dac_to_8bit(c.r)) << format.red_shift |
                     static_cast<std::uint32_t>(dac_to_8bit(c.g)) << format.green_shift |
                     static_cast<std::uint32_t>(dac_to_8bit(c.b)) << format.blue_shift;
    }
    return colours;
}

void draw(const Picture& picture, PixelFormat format, std::uint32_t* out, int pitch)
{
    const Colours colours = colours_of(picture.dac, format);
    // Any mode but graphics draws as text, so pixels that may never have been set are not read.
    if (picture.mode != mode_graphics) {
        picture.text.render(colours, picture.cursor_on, out, pitch);
        return;
    }
    const std::uint8_t* in = picture.pixels.data();
    // The source rows are packed at 320 bytes, while the pitch counts 32-bit pixels, not bytes.
    for (int y = 0; y < 200; ++y, in += 320, out += pitch)
        for (int x = 0; x < 320; ++x)
            out[x] = colours[in[x]];
}

}  // namespace machine
