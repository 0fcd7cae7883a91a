// Decodes a 320x200x8 run-length picture one byte at a time, as the game always has.
#include "graphics/pcx.h"

void laddapcx(machine::Pc& pc, machine::InputStream& textfil, const char* filnamn)
{
    u16 offs = 0;
    i32 q;
    u8 x = 0, y = 0;
    u8 red = 0, green = 0, blue = 0;
    u8 num;

    pc.set_mode(machine::mode_graphics);  // before the open: mode 13h whatever the file holds
    unsigned char* vga = pc.frame_buffer();
    textfil.open(pc, filnamn);

    for (q = 1; q <= 128; q++)  // the header: trusted, never read
        textfil.get(x);

    // Mended: a missing or short file stops the loader at its end, leaving the
    // rest of the screen and of the palette as they are.
    do {
        if (!textfil.get(x))
            return;
        if (x > 192) {  // quirk kept: 192 itself is a pixel, not an empty run
            if (!textfil.get(y))
                return;
            for (q = 1; q <= x - 192; q++) {
                vga[offs] = y;  // a run crossing 64,000 ends in the hidden bytes
                offs++;
            }
        } else {
            vga[offs] = x;
            offs++;
        }
    } while (offs < 64000);

    do {  // the first 12 after the image is the palette marker
        if (!textfil.get(x))
            return;
    } while (x != 12);

    for (num = 0; num < 255; num++) {  // 255 registers: 255 keeps its black
        textfil.get(red);
        textfil.get(green);
        if (!textfil.get(blue))
            return;
        pc.set_dac(num, red / 4, green / 4, blue / 4);
    }
}
