// Apart from the rest: SDL_syswm.h brings in Xlib's names (Window, Display, None...).
#include "machine/sdl/event_wait.h"

#include <SDL_syswm.h>
#include <poll.h>

namespace machine::sdl {

EventWait::EventWait(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        descriptor_ = ConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
}

bool EventWait::next(SDL_Event& e, int timeout_ms)
{
    if (SDL_PollEvent(&e))  // reads all the connection has, and empties Xlib's queue
        return true;
    if (timeout_ms <= 0)
        return false;
    if (descriptor_ < 0)
        return SDL_WaitEventTimeout(&e, timeout_ms) != 0;  // Wayland's wake-up stays on its one connection
    pollfd p{descriptor_, POLLIN, 0};
    poll(&p, 1, timeout_ms);  // a signal may cut it short: the caller looks again
    return SDL_PollEvent(&e) != 0;
}

}  // namespace machine::sdl
