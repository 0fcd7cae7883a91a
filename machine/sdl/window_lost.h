// The game's window lost behind SDL's back, taken as the window's close. On X11
// another client can destroy it (xkill, a window manager that crashes, xdotool
// windowclose); every later call SDL makes on it is then a BadWindow or
// BadDrawable, and Xlib's default handler would print it and exit 1
// (window_lost_x11.cpp). On Windows SDL hears of it as its own close
// (window_lost_windows.cpp).
#pragma once

#include <SDL.h>

#include <functional>

namespace machine::sdl {

// Display thread, before SDL's video starts (SDL's own handler then passes on
// to this one): on X11, errors about the watched window call `lost`, once, and
// are otherwise swallowed; any other error goes to Xlib's default handler.
void catch_window_loss(std::function<void()> lost);

// Display thread, once the window is made: the window to watch (X11 only).
// Its destruction also comes as an event (see destroyed).
void watch_window(SDL_Window* window);

// Whether this event says the watched window was destroyed: the way that
// reaches the game even while nothing is drawn (the score screen's wait).
bool destroyed(const SDL_Event& e);

}  // namespace machine::sdl
