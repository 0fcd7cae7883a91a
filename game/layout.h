// Where things lie on the board and in the level file. The game reads its data
// so, and the tools that make and check the data files lay them out the same way.
#pragma once

#include "graphics/types.h"

namespace game {

inline constexpr i16 startx = 8, starty = 104;  // the start cell, column 1, row 13, heading right

// A level row: 40 cell bytes, then 2 line-end bytes the game skips unseen
// (ritabana), so the byte of column c, row r is byte banrad * r + c.
inline constexpr i16 banrad = 42;

// The sprite strip: the eight cells at the top left whose pixels the game takes
// as its sprites (hamtablock), so the picture keeps them for the sprites alone.
inline bool iremsan(i16 x, i16 y) { return y < 8 && x < 64; }

}  // namespace game
