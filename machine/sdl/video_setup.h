// Before and as the window opens: the environment SDL's video starts in (the
// app's name, X11's compose table, the session bus) and why no window could
// open where SDL would not say, then what the machine's graphics are. On the
// display thread, which owns SDL's video.
#pragma once

#include <SDL.h>

#include <string>

namespace machine::sdl {

// Before SDL's video starts: names the app (the menu entry's id as the window's
// class on X11 and app_id on Wayland; a player's own SDL_VIDEO_X11_WMCLASS or
// SDL_VIDEO_WAYLAND_WMCLASS wins), leaves X11's compose table empty (no text
// is typed), and says why no window can open where SDL
// could not say it itself: no display named at all, or a Wayland compositor
// with no seat, on which SDL crashes. Empty when there is no such reason.
std::string prepare_video();

// Whether SDL's video driver is one a person can see (not its offscreen
// fallback, unless SDL_VIDEODRIVER asked for that).
bool real_display();

// Whether SDL's video driver is Wayland's.
bool wayland_driver();

// Whether the machine has a GPU for GL to draw with (a server, a virtual
// machine or Xvfb has none).
bool gpu_device();

// SDL's placement of a new window, left to the window manager (before it is shown).
void leave_placement_to_the_window_manager(SDL_Window* window);

// The window's title on X11, as SDL sets it (WM_NAME through Xlib's
// conversion to the locale's text, _NET_WM_NAME the UTF-8 bytes), but without
// the conversion SDL has Xlib make for _NET_WM_NAME: for a title beyond ASCII
// (the dash) that loads 128 KiB of Xlib's charset tables, to turn UTF-8 into
// UTF-8. False where the window is not X11's: SDL sets the title there.
bool set_x11_title(SDL_Window* window, const std::string& title);

// Whether the current GL context is drawn by the CPU (Mesa's llvmpipe or softpipe).
bool rasterised_in_software();

}  // namespace machine::sdl
