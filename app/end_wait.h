// The wait on the final screen, after the game returned: pengorm's, and the
// gamepad test's, which checks the game's own.
#pragma once

#include "machine/pc.h"

namespace app {

// The final screen stays until a key is pressed, at most 10 seconds.
void end_wait(machine::Pc& pc);

}  // namespace app
