// The probes of SDL's video driver and of GL's renderer, the same on every
// host; the environment SDL starts in and the GPU's probe are each host's own
// (video_setup_x11.cpp, video_setup_windows.cpp). The display thread's.
#include "machine/sdl/video_setup.h"

#include <SDL.h>

#include <string>

namespace machine::sdl {

// SDL falls back to its invisible offscreen driver when it finds no display.
bool real_display()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        return false;
    bool invisible = SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return !invisible || (asked && SDL_strcmp(asked, driver) == 0);
}

bool wayland_driver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcmp(driver, "wayland") == 0;
}

bool rasterised_in_software()
{
    if (!SDL_GL_GetCurrentContext())
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int gl_renderer = 0x1F01;
    const unsigned char* name = get_string ? get_string(gl_renderer) : nullptr;
    if (!name)
        return false;
    std::string n(reinterpret_cast<const char*>(name));
    return n.find("llvmpipe") != std::string::npos || n.find("softpipe") != std::string::npos ||
           n.find("Software Rasterizer") != std::string::npos;
}

}  // namespace machine::sdl
