// The window's loss on X11: Xlib's errors about it, caught on the display thread.
#include "machine/sdl/window_lost.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

namespace machine::sdl {

namespace {

// Xlib's handler is one plain function for the whole process, called on the
// thread whose call met the error: the display thread's.
std::function<void()> on_lost;
std::atomic<XID> watched{0};
bool lost = false;
XErrorHandler previous = nullptr;

int on_error(::Display* display, XErrorEvent* error)
{
    const XID window = watched.load();
    if (window != 0 && (error->resourceid == window || lost)) {
        // Every call after the first error is about a window no longer there.
        if (!lost) {
            lost = true;
            if (on_lost)
                on_lost();
        }
        return 0;
    }
    return previous ? previous(display, error) : 0;
}

}  // namespace

void catch_window_loss(std::function<void()> lost_callback)
{
    on_lost = std::move(lost_callback);
    lost = false;
    watched = 0;
    XErrorHandler was = XSetErrorHandler(on_error);
    if (was != on_error)
        previous = was;
}

void watch_window(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    watched = info.info.x11.window;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // SDL itself does nothing on a DestroyNotify
}

bool destroyed(const SDL_Event& e)
{
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    return x.type == DestroyNotify && watched.load() != 0 && x.xdestroywindow.window == watched.load();
}

}  // namespace machine::sdl
