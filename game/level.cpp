// Draws the walls. Rows are found by position alone, so the line ends are never looked at.
#include "game/level.h"

void ritabana(machine::Pc& pc, machine::InputStream& banfil, const sprite& block, unsigned char* vga)
{
    u8 bokstav = 0;
    i16 tempx, tempy;

    banfil.open(pc, machine::level_file);
    for (tempy = 0; tempy < 25; tempy++) {
        for (tempx = 0; tempx < 40; tempx++) {
            banfil.get(bokstav);  // past the end: 255, then unchanged, so never a wall
            if (bokstav == 49)
                ritablock(vga, block, static_cast<i16>(tempx * 8), static_cast<i16>(tempy * 8));
        }
        banfil.get(bokstav);  // quirk kept: the two line-end bytes are skipped unseen,
        banfil.get(bokstav);  // so an LF-only file is read out of step
    }
}
