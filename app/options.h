// The executable's own options, answered before any window opens. The game
// itself reads no arguments.
#pragma once

#include <string>
#include <vector>

#include "app/user_dirs.h"

namespace app {

struct Options {
    // play: a game as usual; record: a game, written as a replay to `replay_file`;
    // replay: that file played back in the window; verify: played back with no window;
    // scores: the best games kept, listed; submit: `replay_file` sent to the world
    // board; world: the world board of the level in use, listed.
    enum class Action { play, record, replay, verify, scores, submit, world, help, version, refuse };
    Action action = Action::play;
    bool fullscreen = false;
    bool embed_data = false;  // record: the data files go into the replay too
    std::string replay_file;
    std::string refusal;  // for refuse: the one line for stderr, without the program's name
};

Options parse_options(const std::vector<std::string>& arguments);  // without argv[0]

// For --help, on stdout: this build's places, the settings file only where it
// is built in, and the world board's client (`world`) only where it is.
std::string usage(const std::string& program, const HelpPlaces& places, bool settings, bool world);

}  // namespace app
