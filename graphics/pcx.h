// The picture loader: mode 13h, the picture decoded straight into the frame
// buffer, then the palette into DAC registers 0..254.
#pragma once

#include "graphics/types.h"
#include "machine/pc.h"

// Called once at start-up with "tovkel01.dat"; textfil stays open afterwards.
void laddapcx(machine::Pc& pc, machine::InputStream& textfil, const char* filnamn);
