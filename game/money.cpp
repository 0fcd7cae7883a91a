// The money: placed at a random free cell, eaten by the head, spinning 0, 1, 2, 1.
#include "game/state.h"

namespace game {

bool placerapeng(machine::Pc& pc, spel& s)
{
    // Nothing is drawn yet: the slimes and the start cell are kept off by position.
    const i16 utex[3] = {s.slemx[0], s.slemx[1], startx};
    const i16 utey[3] = {s.slemy[0], s.slemy[1], starty};
    for (int forsok = 0;; forsok++) {
        if (forsok == misses_before_check && !finnsfri(s, utex, utey, 3))
            return false;  // mended: no endless search
        s.pengx = static_cast<i16>(pc.random(40) * 8);
        s.pengy = static_cast<i16>(pc.random(25) * 8);
        if (!ledig(lasfarg(s.vga, s.pengx, s.pengy)))
            continue;
        if (s.pengx == s.slemx[0] && s.pengy == s.slemy[0])
            continue;
        if (s.pengx == s.slemx[1] && s.pengy == s.slemy[1])
            continue;
        if (s.pengx == startx && s.pengy == starty)
            continue;
        break;
    }
    s.pengframe = -1;
    s.pengt = 1;
    return true;
}

void at(machine::Pc& pc, spel& s)
{
    pc.sound(2000);  // sounds on until the frame's click
    // Mended: the ring has 100 slots, so the snake grows no further than 99.
    bool vaxer = s.lengd < ringsize - 1;
    if (vaxer)
        s.lengd++;
    s.score++;

    // Everything is on the screen now, so the probe alone keeps the money off it all.
    i16 gammalx = s.pengx, gammaly = s.pengy;
    for (int forsok = 0;; forsok++) {
        if (forsok == misses_before_check && !finnsfri(s, nullptr, nullptr, 0)) {
            s.pengx = gammalx;  // mended: no free cell left, the money stays and the game ends
            s.pengy = gammaly;
            s.stuck = 1;
            break;
        }
        s.pengx = static_cast<i16>(pc.random(40) * 8);
        s.pengy = static_cast<i16>(pc.random(25) * 8);
        if (ledig(lasfarg(s.vga, s.pengx, s.pengy)))
            break;
    }
    if (vaxer)
        vaxa(s);
}

void ritapeng(spel& s)
{
    s.pengframe = static_cast<i16>(s.pengframe + s.pengt);
    if (s.pengframe == 2)
        s.pengt = -1;
    if (s.pengframe == 0)
        s.pengt = 1;
    ritablock(s.vga, s.bild.peng[s.pengframe], s.pengx, s.pengy);
}

}  // namespace game
