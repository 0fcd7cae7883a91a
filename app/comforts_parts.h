// The comforts a build may have or leave out, a file each (app/CMakeLists.txt
// picks them): the settings file (libinih); Print is in every build.
#pragma once

#include "machine/sdl/sdl_pc.h"

namespace app {

// The player's settings file (its complaints on stderr, one line each) into the PC's options.
void add_settings(machine::sdl::SdlPc::Options& options);

// Print saves the picture as a PNG, and says where on stdout.
void add_print(machine::sdl::SdlPc::Options& options);

}  // namespace app
