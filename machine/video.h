// Video BIOS services and the mode 13h frame buffer, as the game asks for them.
#pragma once

#include <cstddef>

namespace machine {

inline constexpr std::size_t frame_buffer_size = 65536;  // A000:0000..FFFF
inline constexpr std::size_t screen_bytes = 64000;       // the shown 320x200
inline constexpr int mode_graphics = 0x13;               // 320x200, 256 colours
inline constexpr int mode_text = 0x03;                   // 80x25 text

class Video {
public:
    // Called by the picture loader (13h) and the end sequence (03h): int 10h, AH=00h.
    // 13h clears the whole 64 KiB to 0 and loads the default palette (register 255 black);
    // 03h clears the text screen, homes the cursor and loads the default text palette.
    virtual void set_mode(int mode) = 0;

    // Called by the picture loader and the fades: int 10h, AX=1010h. Components 0..63.
    virtual void set_dac(int reg, int red, int green, int blue) = 0;

    // Called once at start-up: the 65,536 bytes the game reads and writes in place.
    virtual unsigned char* frame_buffer() = 0;

protected:
    ~Video() = default;
};

}  // namespace machine
