// The SDL window and what it draws: a Picture at 4:3, letterboxed, sharp.
// Lives on the display thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine/common/picture.h"

namespace machine::sdl {

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window, hidden, at its final size (desktop full screen if asked);
    // false, with the reason in error, if it cannot. It is never made anew.
    bool open(const std::string& title, bool fullscreen, std::string& error);

    // Draws the picture (mode 13h through its DAC, or the text screen) and
    // presents it; the first drawing also shows the window.
    void draw(const Picture& picture, bool cursor_on);

    // Alt+Enter: desktop fullscreen on and off.
    void toggle_fullscreen();

    const std::string& renderer_name() const { return renderer_name_; }
    SDL_Window* sdl_window() const { return window_; }

private:
    void render(const Picture& picture, bool cursor_on);
    void copy_sharp(SDL_Texture* source, int sw, int sh, const SDL_Rect& dst);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* graphics_ = nullptr;  // 320x200
    SDL_Texture* text_ = nullptr;      // 720x400
    SDL_Texture* scaled_ = nullptr;    // an integer multiple of one of them, smoothed to the window
    int scaled_w_ = 0, scaled_h_ = 0;
    bool software_ = false;
    bool shown_ = false;
    std::string renderer_name_;
    std::vector<std::uint32_t> staging_ = std::vector<std::uint32_t>(TextScreen::width * TextScreen::height);
};

// Whether SDL's video driver is one a person can see (not its offscreen
// fallback, unless SDL_VIDEODRIVER asked for that).
bool real_display();

}  // namespace machine::sdl
