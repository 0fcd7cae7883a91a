// Apart from the rest: SDL_syswm.h brings in Xlib's names (Window, Display, None...).
#include "machine/sdl/event_wait.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <stdexcept>

namespace machine::sdl {

EventWait::EventWait() : wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (wake_fd_ < 0)
        throw std::runtime_error("cannot make an eventfd for the display thread");
}

EventWait::~EventWait() { close(wake_fd_); }

void EventWait::attach(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        connection_fd_ = ConnectionNumber(info.info.x11.display);
        return;
    }
#else
    (void)window;
#endif
    wake_event_ = SDL_RegisterEvents(1);  // Wayland's wake-up stays on its one connection
}

void EventWait::wake()
{
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wake_fd_, &one, sizeof one);  // full only if never read: awake anyway
    if (std::uint32_t type = wake_event_.load(); type != 0) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    }
}

bool EventWait::next(SDL_Event& e)
{
    std::uint64_t count = 0;
    // Woken while busy (a new picture, mostly): the events that came meanwhile
    // still go first. Were they left for a wake-free moment, a display thread whose
    // drawing a loaded host slows below the pictures' rate would read no key for
    // as long as they keep coming, a whole fade.
    const bool woken = read(wake_fd_, &count, sizeof count) > 0;
    if (SDL_PollEvent(&e))  // reads all the connection has, and empties Xlib's queue
        return true;
    if (woken)
        return false;
    int x = connection_fd_.load();
    if (x < 0) {
        if (!SDL_WaitEvent(&e))
            return false;
        return e.type != wake_event_.load();
    }
    pollfd fds[2] = {{x, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    poll(fds, 2, look_ms_);  // a signal may cut it short: the caller looks again
    if (fds[1].revents & POLLIN) {
        [[maybe_unused]] ssize_t n = read(wake_fd_, &count, sizeof count);
        return false;
    }
    return SDL_PollEvent(&e) != 0;
}

}  // namespace machine::sdl
