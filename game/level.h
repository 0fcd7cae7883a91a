// The level file: 25 rows of 40 cell bytes and 2 line-end bytes; "1" is a wall.
#pragma once

#include "graphics/cells.h"
#include "machine/pc.h"

// Called once at start-up, after the sprite capture: walls drawn from "tovkel02.dat".
void ritabana(machine::Pc& pc, machine::InputStream& banfil, const sprite& block, unsigned char* vga);
