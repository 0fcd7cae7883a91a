// The SDL window: made once, hidden, at its final size and with the drawing
// path chosen for this display; it keeps its title and full screen, and shows
// itself with its first picture. Display thread only.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "machine/common/picture.h"

namespace machine::sdl {

class Drawing;

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window, hidden, at its final size (desktop full screen if asked);
    // false, with the reason in error, if it cannot. It is never made anew.
    bool open(const std::string& title, bool fullscreen, std::string& error);

    // Draws the picture and presents it; the first drawing also shows the window.
    void draw(const Picture& picture);

    // Presents the last picture drawn again (the window was exposed or resized).
    void present();

    // While Caps Lock is on during play the title says why the keys do not steer.
    void show_caps_lock_hint(bool on);

    // What the title ends with while the player's pause or mute holds ("paused",
    // "muted", "paused, muted"); empty: nothing.
    void show_marks(const std::string& marks);

    // Alt+Enter: desktop fullscreen on and off.
    void toggle_fullscreen();

    const std::string& renderer_name() const;
    SDL_Window* sdl_window() const { return window_; }

private:
    void retitle();

    SDL_Window* window_ = nullptr;
    std::unique_ptr<Drawing> drawing_;
    std::string title_;
    bool caps_hint_ = false;
    std::string marks_;
    bool shown_ = false;
};

}  // namespace machine::sdl
