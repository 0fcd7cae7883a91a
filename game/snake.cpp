// The snake: the head steps and is drawn; the body is earlier head drawings,
// and a ring of past head positions says which cell to erase as the tail.
#include "game/state.h"

namespace game {

void vrid(spel& s)
{
    if (s.rikt == 5)
        s.rikt = 1;
    if (s.rikt == 0)
        s.rikt = 4;
}

void huvudsteg(spel& s)
{
    // Positions are 16-bit and never tested against the board: only walls hold the head.
    if (s.rikt == 1)
        s.huvudy = static_cast<i16>(s.huvudy - 8);
    if (s.rikt == 2)
        s.huvudx = static_cast<i16>(s.huvudx + 8);
    if (s.rikt == 3)
        s.huvudy = static_cast<i16>(s.huvudy + 8);
    if (s.rikt == 4)
        s.huvudx = static_cast<i16>(s.huvudx - 8);
    // Probed before the head is drawn and before this frame's tail erase.
    s.markfarg = lasfarg(s.vga, s.huvudx, s.huvudy);
    ritablock(s.vga, s.bild.boll, s.huvudx, s.huvudy);
}

void vaxa(spel& s)
{
    // Slot pek (the cell the last frame erased) is copied up: the tail reaches
    // the copy lengd frames later and stands still for that frame.
    if (s.lengd > s.pek)
        for (s.q = static_cast<i16>(s.lengd - 1); s.q >= s.pek; s.q--) {
            s.minnex[s.q + 1] = s.minnex[s.q];
            s.minney[s.q + 1] = s.minney[s.q];
        }
}

void svans(spel& s)
{
    s.minnex[s.pek] = s.huvudx;
    s.minney[s.pek] = s.huvudy;
    s.pek--;
    if (s.pek < 0)
        s.pek = s.lengd;
    s.tempx = s.minnex[s.pek];
    s.tempy = s.minney[s.pek];
    suddablock(s.vga, s.tempx, s.tempy);
}

}  // namespace game
