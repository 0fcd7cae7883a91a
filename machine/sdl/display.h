// The window on its own thread: it owns SDL's video, takes the window's and the
// keyboard's events into the real-time PC, and draws each picture handed over,
// so neither drawing nor the host's vsync ever stretches the game's timing. It
// sleeps until a picture or an event comes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "machine/common/picture.h"
#include "machine/sdl/event_wait.h"
#include "machine/sdl/player_keys.h"

union SDL_Event;

namespace machine {
class RealtimePc;
}

namespace machine::sdl {

class Window;

class Display {
public:
    // Opens the window (in desktop full screen if asked) on a new thread, already
    // showing `first`; throws StartError when there is no display. Keys go to
    // `pc` (the player's own through `keys`); wake() is called when the window is
    // closed (or destroyed) or Ctrl+C pressed.
    Display(bool fullscreen, const Picture& first, RealtimePc& pc, std::function<void()> wake, PlayerKeys keys);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Game thread: show this picture at once (the latest one wins).
    void show(const Picture& picture);

    bool closed() const { return closed_.load(); }            // the window's close was asked for, or it is gone
    bool interrupted() const { return interrupted_.load(); }  // Ctrl+C or Ctrl+Break was pressed in it

    const std::string& renderer_name() const { return renderer_name_; }

private:
    void run(bool fullscreen, const Picture& first);
    void loop(Window& w);
    void handle_key(Window& window, const SDL_Event& e);
    bool take_fresh();  // the picture handed over last becomes drawn_, if there is a new one

    RealtimePc& pc_;
    std::function<void()> wake_game_;
    PlayerKeys keys_;  // the display thread's own
    EventWait events_;  // made before the thread, which waits on it
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> closed_{false};
    std::atomic<bool> interrupted_{false};

    std::mutex start_mutex_;
    std::condition_variable started_;
    bool start_done_ = false;
    std::string start_error_;
    std::string renderer_name_;

    // Two pictures that change places: the game fills the pending one, the
    // display thread draws the other.
    std::mutex picture_mutex_;
    std::unique_ptr<Picture> pending_{new Picture};  // default-initialised: no frame's memory touched yet
    std::unique_ptr<Picture> drawn_{new Picture};
    bool fresh_ = false;
};

}  // namespace machine::sdl
