// What the executable asks of its host before a game: text in UTF-8, and the
// console's break and close (or the system's signals) ending it as a close does.
#pragma once

namespace app {

// The C library's text in UTF-8: the player's locale where it is, else the nearest one that is.
void use_utf8_text();

// From here on a break or a termination request halts the PC (machine::sdl::request_halt).
void install_signal_handlers();

}  // namespace app
