// On Windows no other client can destroy the game's window behind SDL's back
// without SDL hearing of it: a window ended from outside comes as SDL's own close.
#include "machine/sdl/window_lost.h"

namespace machine::sdl {

void catch_window_loss(std::function<void()>) {}

void watch_window(SDL_Window*) {}

bool destroyed(const SDL_Event&) { return false; }

}  // namespace machine::sdl
