// The SDL window and what it draws: a Picture at 4:3, letterboxed, sharp.
// Lives on the display thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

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
    void draw(const Picture& picture);

    // Presents the last picture drawn again (the window was exposed or resized).
    void present();

    // Alt+Enter: desktop fullscreen on and off.
    void toggle_fullscreen();

    const std::string& renderer_name() const { return renderer_name_; }
    SDL_Window* sdl_window() const { return window_; }

private:
    bool make_texture(int width, int height);
    void copy_sharp(SDL_Texture* source, int sw, int sh, const SDL_Rect& dst);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* screen_ = nullptr;  // the mode's own size: 320x200 or 720x400, the other not kept
    int screen_w_ = 0, screen_h_ = 0;
    SDL_Texture* scaled_ = nullptr;  // an integer multiple of it, smoothed to the window
    int scaled_w_ = 0, scaled_h_ = 0;
    bool software_ = false;
    bool shown_ = false;
    std::string renderer_name_;
};

// Whether SDL's video driver is one a person can see (not its offscreen
// fallback, unless SDL_VIDEODRIVER asked for that).
bool real_display();

}  // namespace machine::sdl
