// The window's title, naming the keys the desktop's layout has where the game
// reads them (keys are read by position, as on a Nordic PC keyboard).
#pragma once

#include <string>

namespace machine::sdl {

// Display thread, after SDL's video has started (it reads the keyboard map then).
std::string window_title();

// The title for the layout's names of the key at Q and the key right of P; a
// name the layout does not give (empty) is said as the place.
std::string title_naming(const std::string& at_q, const std::string& right_of_p);

}  // namespace machine::sdl
