// The window on its own thread: it owns SDL's video, takes the window's and the
// keyboard's events, repeats held keys, and draws the latest Picture, so neither
// drawing nor the host's vsync ever stretches the game's timing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "machine/common/keyboard_buffer.h"
#include "machine/common/picture.h"

namespace machine::sdl {

class Window;

class Display {
public:
    // Opens the window (titled `title`, in desktop full screen if asked) on a new
    // thread, already showing `first`; throws StartError when there is no display.
    Display(std::string title, bool fullscreen, const Picture& first);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Game thread: show this picture at the next drawing (the latest one wins).
    void show(const Picture& picture);

    // Game thread: the BIOS keyboard buffer the events fill.
    bool key_waiting();
    int take_code();                                          // -1 when nothing waits
    bool closed() const { return closed_.load(); }            // the window's close was asked for
    bool interrupted() const { return interrupted_.load(); }  // Ctrl+C or Ctrl+Break was pressed in it

    const std::string& renderer_name() const { return renderer_name_; }

private:
    void run(std::string title, bool fullscreen, const Picture& first);
    void loop(Window& w, const Picture& first);

    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> closed_{false};
    std::atomic<bool> interrupted_{false};

    std::mutex start_mutex_;
    std::condition_variable started_;
    bool start_done_ = false;
    std::string start_error_;
    std::string renderer_name_;

    std::mutex picture_mutex_;
    Picture pending_{};
    bool fresh_ = false;

    std::mutex keys_mutex_;
    KeyboardBuffer buffer_;
};

}  // namespace machine::sdl
