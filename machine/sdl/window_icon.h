// The window's own icon: the desktop icon's picture, drawn from the sprites at build time.
#pragma once

#include <SDL.h>

namespace machine::sdl {

// Display thread, once the window is made: gives it the icon (_NET_WM_ICON on X11).
void set_window_icon(SDL_Window* window);

}  // namespace machine::sdl
