// The executable's own options, answered before any window opens. The game
// itself reads no arguments.
#pragma once

#include <string>
#include <vector>

namespace app {

struct Options {
    enum class Action { play, help, version, refuse };
    Action action = Action::play;
    bool fullscreen = false;
    std::string refusal;  // for refuse: the one line for stderr, without the program's name
};

Options parse_options(const std::vector<std::string>& arguments);  // without argv[0]

// For --help, on stdout.
std::string usage(const std::string& program);

}  // namespace app
