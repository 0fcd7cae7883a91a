// The game's main: start-up once, frames until bryt, then the end sequence.
#include "game/game.h"

#include "game/keys.h"
#include "game/level.h"
#include "game/state.h"
#include "graphics/pcx.h"
#include "graphics/vga.h"

namespace game {

namespace {

void nyckel(machine::Pc& pc, spel& s)
{
    if (pc.kbhit() < 0)  // -1 while a keystroke waits
        s.knapp = static_cast<i16>(pc.getch());
    if (s.knapp == slutknapp)
        s.bryt = 1;
    if (s.knapp == vansterknapp)
        s.rikt--;
    if (s.knapp == hogerknapp)
        s.rikt++;
    s.knapp = 0;
}

void bildruta(machine::Pc& pc, spel& s)
{
    flyttaslem(pc, s, 0);
    flyttaslem(pc, s, 1);
    nyckel(pc, s);
    vrid(s);
    huvudsteg(s);
    if (pengfarg(s.markfarg))
        at(pc, s);
    if (dodlig(s.markfarg))
        s.bryt = 1;  // the frame still runs to its end
    svans(s);
    ritapeng(s);
    if (s.stuck)
        s.bryt = 1;

    waitretrace(pc);
    pc.delay(69);
    pc.sound(400);
    for (s.q = 0; s.q < 120; s.q++) {
        // the click's length: an empty count, no timer
    }
    pc.nosound();
}

void slutet(machine::Pc& pc, spel& s)
{
    pc.delay(100);
    pc.sound(800);
    pc.delay(100);
    pc.nosound();
    pc.delay(20);
    pc.sound(800);
    pc.delay(100);
    pc.nosound();
    pc.delay(20);
    pc.sound(650);
    pc.delay(100);
    pc.nosound();
    pc.delay(300);
    pc.set_mode(machine::mode_text);
    machine::printf(pc, "Your Score: %d\n", s.score);
    fadeindos(pc);
}

void main(machine::Pc& pc, machine::InputStream& textfil, machine::InputStream& banfil)
{
    spel s;

    fadeoutdos(pc);
    pc.randomize();
    laddapcx(pc, textfil, machine::picture_file);
    s.vga = pc.frame_buffer();
    for (int k = 0; k < 8; k++)
        hamtablock(s.vga, k, s.bild);
    ritabana(pc, banfil, s.bild.block, s.vga);

    // The ring starts with the start cell in every slot: the first frames'
    // erases then hit the cell the head has just left.
    for (int n = 0; n < ringsize; n++) {
        s.minnex[n] = startx;
        s.minney[n] = starty;
    }

    bool placerad = placeraslem(pc, s);
    s.lengd = 1;
    s.rikt = 2;
    s.huvudx = startx;
    s.huvudy = starty;
    s.pek = 1;
    s.bryt = 0;
    s.score = 0;
    if (placerad)
        placerad = placerapeng(pc, s);
    if (!placerad)
        s.bryt = 1;  // mended: no cell for a slime or the money, so no frame at all

    while (s.bryt == 0)
        bildruta(pc, s);

    slutet(pc, s);
}

}  // namespace

void run(machine::Pc& pc)
{
    // The two global streams of the DOS program, alive for one run: built
    // unopened, textfil first; destroyed in reverse order at the end.
    machine::InputStream textfil;
    machine::InputStream banfil;
    main(pc, textfil, banfil);
}

}  // namespace game
