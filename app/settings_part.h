// The settings file, built in or left out (app/CMakeLists.txt picks the file):
// libinih reads it where the build has it.
#pragma once

#include <string>

#include "machine/sdl/sdl_pc.h"

namespace app {

// The player's settings file (its complaints on stderr, one line each) into the PC's options.
void add_settings(machine::sdl::SdlPc::Options& options);

// Whether this build reads a settings file, for --help.
bool settings_built_in();

// The settings file's world board and player name (empty where the build has
// no settings file); its complaints on stderr only with `complain`.
struct WorldSettings {
    std::string board, player;
    std::string file;  // the settings file's name, for messages
};
WorldSettings world_settings(bool complain);

}  // namespace app
