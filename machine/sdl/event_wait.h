// Waiting for the window's events without SDL's wake-up. SDL 2 wakes its own
// wait by sending an X event to the window on a second X connection, for every
// event that arrives during the wait, even the display thread's own. The server
// need not take that event before the window's destruction on the first
// connection, and Xlib ends the program on the BadWindow (status 1) when the
// second connection closes. Waiting on the connection's descriptor instead
// sends nothing.
#pragma once

#include <SDL.h>

namespace machine::sdl {

class EventWait {
public:
    explicit EventWait(SDL_Window* window);

    // The next event, waiting at most timeout_ms for one; false if none came.
    bool next(SDL_Event& e, int timeout_ms);

private:
    int descriptor_ = -1;  // the X connection's, or -1 for another video driver
};

}  // namespace machine::sdl
