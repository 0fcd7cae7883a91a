// The SDL window and what it draws: a Picture at 4:3, letterboxed, sharp then smooth.
// Lives on the display thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine/common/picture.h"
#include "machine/sdl/sharp_scaler.h"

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

    // While Caps Lock is on during play the title says why the keys do not steer.
    void show_caps_lock_hint(bool on);

    // Alt+Enter: desktop fullscreen on and off.
    void toggle_fullscreen();

    const std::string& renderer_name() const { return renderer_name_; }
    SDL_Window* sdl_window() const { return window_; }

private:
    bool make_texture(int width, int height);
    void copy_sharp(SDL_Texture* source, int sw, int sh, const SDL_Rect& dst);
    void copy_scaled_by_cpu(const SDL_Rect& dst);
    void draw_into_framebuffer(bool whole);
    template <class Lock, class Unlock>
    std::vector<std::pair<int, int>> scale_changed_rows(const SDL_Rect& dst, Lock lock, Unlock unlock);
    void stage(const Picture& picture);
    const std::uint32_t* staged_row(int y);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* screen_ = nullptr;  // the mode's own size: 320x200 or 720x400, the other not kept
    int screen_w_ = 0, screen_h_ = 0;
    SDL_Texture* scaled_ = nullptr;  // an integer multiple of it, smoothed to the window
    int scaled_w_ = 0, scaled_h_ = 0;
    SDL_Texture* frame_ = nullptr;  // the CPU's scaled picture, the target's size
    int frame_w_ = 0, frame_h_ = 0;
    SharpScaler scaler_;
    bool cpu_scaling_ = false;
    // Without a GPU on X11 the CPU scales straight into the window's own
    // framebuffer (X11's shared image), as SDL's software renderer would copy a
    // texture into it: no renderer, no texture, and only changed rows sent.
    bool framebuffer_ = false;
    SDL_Surface* surface_ = nullptr;  // the framebuffer last drawn into, and its size
    int surface_w_ = 0, surface_h_ = 0;
    bool caps_hint_ = false;
    std::string title_;
    bool shown_ = false;
    std::string renderer_name_;
    // Where the CPU scales from: the last picture drawn, its size, and its rows
    // as pixels made one at a time (the text screen a row of cells at a time).
    Picture staged_;
    int staged_w_ = 0, staged_h_ = 0;
    std::vector<std::uint32_t> staged_rows_;
    int staged_band_ = -1;
    Colours staged_colours_{};
    // The staged rows not yet scaled into the frame texture or the framebuffer.
    std::vector<bool> changed_rows_;
};

// The default window for a desktop of this usable size.
void default_window_size(int desktop_w, int desktop_h, int& w, int& h);

// Before SDL's video starts: names the app (the menu entry's id as the window's
// class on X11 and app_id on Wayland; a player's own SDL_VIDEO_X11_WMCLASS or
// SDL_VIDEO_WAYLAND_WMCLASS wins), leaves X11's compose table empty (no text
// is typed), and says why no window can open where SDL
// could not say it itself: no display named at all, or a Wayland compositor
// with no seat, on which SDL crashes. Empty when there is no such reason.
std::string prepare_video();

// SDL's placement of a new window, left to the window manager (before it is shown).
void leave_placement_to_the_window_manager(SDL_Window* window);

// Whether a GPU is there for GL to draw with; else the CPU draws, by plain blits.
bool gpu_device();

// Whether SDL's video driver is one a person can see (not its offscreen
// fallback, unless SDL_VIDEODRIVER asked for that).
bool real_display();

}  // namespace machine::sdl
