// The two slimes: placed at random free cells, then a random step each frame.
#include "game/state.h"

namespace game {

bool placeraslem(machine::Pc& pc, spel& s)
{
    for (int i = 0; i < 2; i++) {
        for (int forsok = 0;; forsok++) {
            // Mended: no endless search when no cell can ever pass.
            if (forsok == misses_before_check && !finnsfri(s, &startx, &starty, 1))
                return false;
            s.slemx[i] = static_cast<i16>(pc.random(40) * 8);
            s.slemy[i] = static_cast<i16>(pc.random(25) * 8);
            if (!ledig(lasfarg(s.vga, s.slemx[i], s.slemy[i])))
                continue;
            if (s.slemx[i] == startx && s.slemy[i] == starty)
                continue;
            break;  // quirk kept: slime 1 may share slime 0's cell
        }
    }
    return true;
}

void flyttaslem(machine::Pc& pc, spel& s, int i)
{
    suddablock(s.vga, s.slemx[i], s.slemy[i]);  // quirk kept: the path is wiped to 0
    do {
        // Its own cell, just erased, always qualifies: the loop ends.
        s.tempx = static_cast<i16>(s.slemx[i] + 8 * pc.random(3) - 8);
        s.tempy = static_cast<i16>(s.slemy[i] + 8 * pc.random(3) - 8);
        s.farg = lasfarg(s.vga, s.tempx, s.tempy);
    } while (!ledig(s.farg));
    s.slemx[i] = s.tempx;
    s.slemy[i] = s.tempy;
    s.slemframe = static_cast<i16>(pc.random(3));
    ritablock(s.vga, s.bild.slem[s.slemframe], s.slemx[i], s.slemy[i]);
}

}  // namespace game
