// Builds the game's picture from its sources: the background by its rules, the
// level's walls only to know where shadows fall, then the sprite strip on top.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "tools/pcx_writer.h"
#include "tools/picture_sources.h"

namespace picture {

// The names of the eight sprites, in strip order, as the sprite file gives them.
inline constexpr std::array<const char*, 8> strip_names = {"wall",    "segment", "slime-0", "slime-1",
                                                           "slime-2", "coin-0",  "coin-1",  "coin-2"};

// Where the level puts walls, read by position as the game reads it: the cell
// byte of column c, row r is byte game::banrad * r + c.
std::array<std::array<bool, 40>, 25> wall_cells(std::span<const std::uint8_t> level);

// The background rules, in order. Every detail lies inside one cell, because
// the slimes and the snake's tail wipe whole cells: a wiped cell then looks like
// any plain cell of the floor, never like half a detail.
//   fill C                           every pixel colour C
//   bevel LIT DARK PERMILLE SEED     that share of cells become loose tiles: LIT
//                                    on their top and left edge, DARK on the others
//   grain C PERMILLE SEED            that share of colour-0 pixels becomes C
//   scatter DECAL COUNT SEED [by-walls]
//                                    COUNT copies of the decal, one a cell, on
//                                    free cells (by-walls: cells beside a wall)
//   shadow C DX DY                   floor pixels DX, DY from a wall become C
// Every rule must keep the centre pixel (4, 4) of every cell at colour 0.
Image compose(const Palette& palette, const ArtFile& sprites, const ArtFile& background,
              std::span<const std::uint8_t> level);

}  // namespace picture
