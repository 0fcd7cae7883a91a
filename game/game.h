// The whole game as a function of the machine it runs on.
#pragma once

#include "machine/pc.h"

namespace game {

// Called by the executable and by every whole-game test: one program run, from
// the fade of the DOS screen to the orange score line.
void run(machine::Pc& pc);

}  // namespace game
