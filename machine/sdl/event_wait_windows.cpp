// The display thread's wait on Windows: SDL's own, which waits on the thread's
// message queue and wakes by a posted message; a wake-up is an event of ours.
#include "machine/sdl/event_wait.h"

namespace machine::sdl {

EventWait::EventWait() = default;

EventWait::~EventWait() = default;

void EventWait::attach(SDL_Window*) { wake_event_ = SDL_RegisterEvents(1); }

void EventWait::wake()
{
    if (std::uint32_t type = wake_event_.load(); type != 0) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    }
}

bool EventWait::next(SDL_Event& e)
{
    // Events that came while busy go first, as on X11; a wake-up among them ends the wait.
    if (SDL_PollEvent(&e))
        return e.type != wake_event_.load();
    const int got = look_ms_ < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, look_ms_);
    return got != 0 && e.type != wake_event_.load();
}

}  // namespace machine::sdl
