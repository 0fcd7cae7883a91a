// The game's state: what the DOS program kept as locals of main, for one run.
//
// The game's Swedish names, for a reader without Swedish:
//   bryt          quit flag ("break")           knapp         the key code read ("button")
//   huvudx/y      the head's cell ("head")      rikt          direction (riktning)
//   lengd         the snake's length            pek           pointer into the ring
//   minnex/y      the ring of past head cells   markfarg      colour under the head
//   peng          money, the coin               pengt         the coin's animation step
//   slem          slime                         ...frame      a sprite frame number
//   bild          picture: the sprites          farg          colour
//   block         wall sprite                   boll          snake segment ("ball")
//   ledig         free colour (0)               dodlig        deadly colour (1..23)
//   pengfarg      money colour (48..54)         lasfarg       read a cell's centre
//   rita-         draw (ritablock, ritabana)    sudda-        erase (suddablock)
//   hamta-        fetch (hamtablock)            ladda-        load (laddapcx)
//   bana          the level ("track")           bildruta      one frame
//   nyckel        the key step                  vrid          turn: the direction's wrap
//   huvudsteg     the head's step               vaxa          grow
//   svans         tail                          at            eat
//   slutet        the end                       placera-      place
//   flytta-       move                          finnsfri      "is there a free one"
//   forsok        attempt                       ute, utesluta out, exclude
//   antal         count                         gammal        old
//   textfil       the picture file              banfil        the level file
//   bokstav       letter (a level byte)         tempx/y       scratch cell
//   banrad        a level row (bana + rad)      iremsan       "in the strip" (remsa)
#pragma once

#include "game/layout.h"
#include "graphics/cells.h"
#include "machine/pc.h"

namespace game {

inline constexpr i16 ringsize = 100;  // slots of minnex/minney; lengd stops at 99

struct spel {
    i16 bryt = 0;   // quit flag
    i16 knapp = 0;  // the key code of this frame
    i16 q = 0;      // loop counter

    i16 huvudx = startx, huvudy = starty;
    i16 rikt = 2;  // 1 up, 2 right, 3 down, 4 left
    i16 lengd = 1, pek = 1;
    i16 minnex[ringsize], minney[ringsize];
    u8 markfarg = 0;  // the colour under the head's new cell

    i16 score = 0;
    i16 pengx = 0, pengy = 0;
    i16 pengframe = -1, pengt = 1;

    i16 slemx[5] = {}, slemy[5] = {};  // entries 2..4 are never used
    i16 slemframe = 0;

    sprites bild;  // block, boll, slem[3], peng[3]
    i16 tempx = 0, tempy = 0;
    u8 farg = 0;

    unsigned char* vga = nullptr;  // the frame buffer every cell operation works on
    i16 stuck = 0;                 // a placement found no qualifying cell: end after this frame
};

// Slimes (slimes.cpp)
bool placeraslem(machine::Pc& pc, spel& s);  // start-up placement of both; false if impossible
void flyttaslem(machine::Pc& pc, spel& s, int i);

// Snake (snake.cpp)
void vrid(spel& s);       // direction wrap
void huvudsteg(spel& s);  // head step, probe, head drawing
void vaxa(spel& s);       // ring shift of the eat reaction
void svans(spel& s);      // ring and tail

// Money (money.cpp)
bool placerapeng(machine::Pc& pc, spel& s);  // start-up placement; false if impossible
void at(machine::Pc& pc, spel& s);           // eat reaction
void ritapeng(spel& s);                      // animation step and drawing

// After this many misses a placement asks once whether any cell can pass at all.
inline constexpr int misses_before_check = 1000;

// Whether some board cell has a 0 centre and is none of the given cells. Draws
// no random numbers, so calling it never changes a placement's outcome.
bool finnsfri(const spel& s, const i16* uteslutx, const i16* utesluty, int antal);

}  // namespace game
