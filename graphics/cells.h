// The board as 40x25 cells of 8x8 pixels, drawn, erased and probed straight in
// the frame buffer. Every offset is taken modulo 65,536, so a position off the
// board lands where the game's own 16-bit arithmetic puts it, never outside.
#pragma once

#include "graphics/types.h"

typedef u8 sprite[8][8];  // [column][row]

// The eight sprites of the strip at the top left of the picture.
struct sprites {
    sprite block;    // wall
    sprite boll;     // snake segment, head and body alike
    sprite slem[3];  // slime frames
    sprite peng[3];  // money frames
};

// Called at start-up for k = 0..7: sprite k of the strip (x 8k..8k+7, y 0..7).
void hamtablock(const unsigned char* vga, int k, sprites& s);

// Called for walls, slimes, the head and the money: all 64 pixels, colour 0 too.
void ritablock(unsigned char* vga, const sprite& s, i16 x, i16 y);

// Called for the slimes' old cells and the tail: the 64 pixels become 0.
void suddablock(unsigned char* vga, i16 x, i16 y);

// Called by every placement, slime move and head step: pixel (x + 4, y + 4).
inline u8 lasfarg(const unsigned char* vga, i16 x, i16 y) { return vga[static_cast<u16>(y * 320 + x + 1284)]; }

// The classes of a probed colour. The head dies on dodlig and eats pengfarg and
// passes every other colour; placements and slime moves take only ledig.
inline bool ledig(u8 farg) { return farg == 0; }
inline bool dodlig(u8 farg) { return farg >= 1 && farg <= 23; }
inline bool pengfarg(u8 farg) { return farg >= 48 && farg <= 54; }
