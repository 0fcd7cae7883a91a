// Decodes a 320x200x8 run-length picture one byte at a time, as the game always has.
#include "graphics/pcx.h"

void laddapcx(machine::Pc& pc, machine::InputStream& textfil, const char* filnamn)
{
    u8 red = 0, green = 0, blue = 0;
    u8 num;

    pc.set_mode(machine::mode_graphics);  // before the open: mode 13h whatever the file holds
    unsigned char* vga = pc.frame_buffer();
    textfil.open(pc, filnamn);

    // Mended: a missing or short file stops the loader at its end, leaving the
    // rest of the screen and of the palette as they are.
    // A run crossing 64,000 ends in the hidden bytes.
    const pcxslut slut = gapcx([&](u8& b) { return static_cast<bool>(textfil.get(b)); },
                               [&](u16 offs, u8 farg) { vga[offs] = farg; });
    if (slut != pcx_palett)
        return;

    for (num = 0; num < 255; num++) {  // 255 registers: 255 keeps its black
        textfil.get(red);
        textfil.get(green);
        if (!textfil.get(blue))
            return;
        pc.set_dac(num, red / 4, green / 4, blue / 4);
    }
}
