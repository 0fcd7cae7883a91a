// SDL's video on Windows: nothing of X11's or Wayland's to set before it starts,
// and Windows places a new window itself. The CPU draws the picture into the
// window's own framebuffer (a plain blit, as without a GPU on Linux).
#include <SDL.h>

#include <string>

#include "machine/sdl/video_setup.h"

namespace machine::sdl {

std::string prepare_video() { return ""; }

bool gpu_device() { return false; }

void leave_placement_to_the_window_manager(SDL_Window*) {}

bool set_x11_title(SDL_Window*, const std::string&) { return false; }

}  // namespace machine::sdl
