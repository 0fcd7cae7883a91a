// What the window asks of Windows: nothing of X11's or Wayland's. Windows places
// a new window itself, and the CPU draws the picture into the window's own
// framebuffer (a plain blit, as without a GPU on Linux).
#include <SDL.h>

#include <string>

#include "machine/sdl/window.h"

namespace machine::sdl {

void leave_placement_to_the_window_manager(SDL_Window*) {}

bool gpu_device() { return false; }

std::string prepare_video() { return ""; }

}  // namespace machine::sdl
