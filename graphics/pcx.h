// The picture loader: mode 13h, the picture decoded straight into the frame
// buffer, then the palette into DAC registers 0..254; and its walk of the
// file, which the data checker takes the same way.
#pragma once

#include "graphics/types.h"
#include "machine/pc.h"

// Where a walk of the picture stopped.
enum pcxslut {
    pcx_kort,       // the file ended inside the header or the image
    pcx_omarkerad,  // the image is whole, but no 12 follows it
    pcx_palett,     // the palette marker read: the palette's bytes come next
};

// Walks the picture as the loader always has: the 128-byte header skipped
// unread, then codes until 64,000 pixels (a code above 192 a run of code - 192
// of the next byte, any other a pixel), then bytes to the first 12.
// hamta(u8&) gives the next byte, false at the file's end; satt(offs, farg) is
// a pixel, offs past 63,999 for the end of a run that crosses the last.
template <class Hamta, class Satt>
pcxslut gapcx(Hamta hamta, Satt satt)
{
    u16 offs = 0;
    i32 q;
    u8 x = 0, y = 0;

    for (q = 1; q <= 128; q++)  // the header: trusted, never read
        hamta(x);

    do {
        if (!hamta(x))
            return pcx_kort;
        if (x > 192) {  // quirk kept: 192 itself is a pixel, not an empty run
            if (!hamta(y))
                return pcx_kort;
            for (q = 1; q <= x - 192; q++) {
                satt(offs, y);
                offs++;
            }
        } else {
            satt(offs, x);
            offs++;
        }
    } while (offs < 64000);

    do {  // the first 12 after the image is the palette marker
        if (!hamta(x))
            return pcx_omarkerad;
    } while (x != 12);
    return pcx_palett;
}

// Called once at start-up with "tovkel01.dat"; textfil stays open afterwards.
void laddapcx(machine::Pc& pc, machine::InputStream& textfil, const char* filnamn);
