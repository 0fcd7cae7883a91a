// The placements' last resort, shared by the slimes and the money: whether any
// cell could still pass, so that a search with no answer can end.
#include "game/state.h"

namespace game {

bool finnsfri(const spel& s, const i16* uteslutx, const i16* utesluty, int antal)
{
    for (i16 y = 0; y < 200; y += 8)
        for (i16 x = 0; x < 320; x += 8) {
            if (!ledig(lasfarg(s.vga, x, y)))
                continue;
            bool ute = false;
            for (int n = 0; n < antal; n++)
                if (x == uteslutx[n] && y == utesluty[n])
                    ute = true;
            if (!ute)
                return true;
        }
    return false;
}

}  // namespace game
