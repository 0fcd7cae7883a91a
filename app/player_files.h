// The player's own files, as the executable wires them into a game: the settings
// file read into the SDL PC's options, Print's pictures saved, and each finished
// game offered to the best scores.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/sdl/sdl_pc.h"

namespace app {

// The player's settings file (its complaints on stderr, one line each) and the
// Print key's saving, into the PC's options.
void add_player_files(machine::sdl::SdlPc::Options& options);

// A game that reached its end, as its replay's bytes and the line it printed,
// kept among the best scores if it is one; what goes wrong, one line on stderr.
void keep_finished_game(const std::vector<std::uint8_t>& replay_bytes, const std::string& score_line);

}  // namespace app
