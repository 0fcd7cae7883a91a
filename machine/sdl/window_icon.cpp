#include "machine/sdl/window_icon.h"

#include "window_icon_pixels.h"  // made by pengorm-icon-header from data/

namespace machine::sdl {

void set_window_icon(SDL_Window* window)
{
    static_assert(sizeof window_icon_rgba == 4 * window_icon_size * window_icon_size);
    // SDL only reads the pixels: the surface borrows them (RGBA bytes in memory order).
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(window_icon_rgba),
                                                           window_icon_size, window_icon_size, 32,
                                                           4 * window_icon_size, SDL_PIXELFORMAT_RGBA32);
    if (!icon)
        return;  // a window without its icon still plays
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace machine::sdl
