// The display thread's wait for the window's events and for a wake-up from
// another thread, without SDL's own wake-up. SDL 2 wakes its wait by sending an
// X event to the window on a second X connection, for every event pushed during
// the wait, the display thread's own key presses included. The server need not
// take that event before the window's destruction on the first connection, and
// Xlib then ends the program on the BadWindow (status 1) as it closes the second.
// On X11 this waits on the connection's descriptor and an eventfd instead.
// (event_wait_posix.cpp; on Windows, event_wait_windows.cpp waits in SDL's own wait,
// which has no second connection.)
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>

namespace machine::sdl {

class EventWait {
public:
    EventWait();
    ~EventWait();
    EventWait(const EventWait&) = delete;
    EventWait& operator=(const EventWait&) = delete;

    // Display thread, once the window is open: wait on its connection.
    void attach(SDL_Window* window);

    // Any thread: the next wait (or the one under way) returns.
    void wake();

    // Display thread: the next event, waiting for one or a wake-up (false); an
    // event already waiting comes before a wake-up.
    bool next(SDL_Event& e);

    // Display thread: while gamepads are open, the wait also ends every ms
    // milliseconds (false), for SDL to read them, which comes on no descriptor
    // of ours; -1: no such end.
    void look_every(int ms) { look_ms_ = ms; }

private:
    int wake_fd_ = -1;                       // an eventfd
    std::atomic<int> connection_fd_{-1};     // the X connection's, or -1 for another video driver
    std::atomic<std::uint32_t> wake_event_{0};  // SDL's wake-up, for the other drivers
    int look_ms_ = -1;
};

}  // namespace machine::sdl
