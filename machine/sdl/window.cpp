// The window's making, title and full screen; the display thread's.
#include "machine/sdl/window.h"

#include <SDL.h>

#include "machine/sdl/drawing.h"
#include "machine/sdl/drawing_path.h"
#include "machine/sdl/video_setup.h"

namespace machine::sdl {

namespace {

void default_size(int& w, int& h)
{
    SDL_Rect usable{0, 0, 1024, 768};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        usable = {0, 0, 1024, 768};
    default_window_size(usable.w, usable.h, w, h);
}

}  // namespace

Window::Window() = default;

Window::~Window()
{
    drawing_.reset();  // its renderer before the window it draws in
    if (window_)
        SDL_DestroyWindow(window_);
}

// The drawing path's first question is asked before the window is made, and
// the window made to suit it: a GL renderer on a window made without GL would
// make SDL destroy the window and make another, which a player sees flash.
bool Window::open(const std::string& title, bool fullscreen, std::string& error)
{
    VideoFacts facts;
    facts.wayland = wayland_driver();
    facts.gpu = gpu_device();
    const bool gl = wants_gl(facts);
    if (!facts.wayland)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!gl)
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    int width = 0, height = 0;
    default_size(width, height);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    if (gl)
        flags |= SDL_WINDOW_OPENGL;
    if (fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    title_ = title;
    // On X11 the title is set apart, before the window is shown (set_x11_title).
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool x11 = driver && SDL_strcmp(driver, "x11") == 0;
    window_ = SDL_CreateWindow(x11 ? "" : title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                               height, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    leave_placement_to_the_window_manager(window_);
    drawing_ = std::make_unique<Drawing>();
    if (!drawing_->open(window_, facts, error))
        return false;
    SDL_StopTextInput();          // keys by position only: no text input, no IME
    SDL_ShowCursor(SDL_DISABLE);  // hidden while over the window
    if (x11)
        retitle();  // after the renderer, should SDL have made the window anew for it
    return true;
}

void Window::draw(const Picture& picture)
{
    drawing_->draw(picture);
    if (!shown_) {
        // Shown only now, already holding the picture; presented again once
        // mapped, as an unmapped window keeps nothing of what was put into it.
        SDL_ShowWindow(window_);
        shown_ = true;
        drawing_->present();
    }
}

void Window::present() { drawing_->present(); }

const std::string& Window::renderer_name() const { return drawing_->renderer_name(); }

void Window::show_caps_lock_hint(bool on)
{
    if (on == caps_hint_ || !window_)
        return;
    caps_hint_ = on;
    retitle();
}

void Window::show_marks(const std::string& marks)
{
    if (marks == marks_ || !window_)
        return;
    marks_ = marks;
    retitle();
}

// The one place the title is set after the window's making: the game's own, or
// the hint; either followed by the player's marks ("paused", "muted").
void Window::retitle()
{
    std::string t = caps_hint_ ? "Snake \xE2\x80\x94 Caps Lock is on: capital letters do not steer" : title_;
    if (!marks_.empty())
        t += " \xE2\x80\x94 " + marks_;
    if (!set_x11_title(window_, t))
        SDL_SetWindowTitle(window_, t.c_str());
}

void Window::toggle_fullscreen()
{
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace machine::sdl
