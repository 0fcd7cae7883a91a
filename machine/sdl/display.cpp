// The display thread: SDL's video, the events, and drawing each new picture.
#include "machine/sdl/display.h"

#include <SDL.h>

#include "machine/common/realtime_pc.h"
#include "machine/sdl/gamepads.h"
#include "machine/sdl/key_names.h"
#include "machine/sdl/quiet_libraries.h"
#include "machine/sdl/sdl_keys.h"
#include "machine/sdl/sdl_pc.h"
#include "machine/sdl/video_setup.h"
#include "machine/sdl/window.h"
#include "machine/sdl/window_icon.h"
#include "machine/sdl/window_lost.h"

namespace machine::sdl {

namespace {

// How often the window's thread looks at open gamepads: a press waits at most this
// long on top of SDL's own reading (well within the 71 ms of a frame).
constexpr int pad_look_ms = 8;

}  // namespace

Display::Display(bool fullscreen, const Picture& first, RealtimePc& pc, std::function<void()> wake, PlayerKeys keys)
    : pc_(pc), wake_game_(std::move(wake)), keys_(std::move(keys))
{
    thread_ = std::thread([this, fullscreen, &first] { run(fullscreen, first); });
    std::unique_lock lock(start_mutex_);
    started_.wait(lock, [this] { return start_done_; });
    if (!start_error_.empty()) {
        lock.unlock();
        thread_.join();
        throw StartError(start_error_);
    }
}

Display::~Display()
{
    // The stop, then the wake-up: the display thread waits for events with no
    // timeout, so it must find stop_ set when the wake-up comes.
    stop_ = true;
    events_.wake();
    thread_.join();
}

void Display::show(const Picture& picture)
{
    bool was_fresh = false;
    {
        std::lock_guard lock(picture_mutex_);
        // Only what this mode shows: the other half of the slot is never drawn.
        Picture& slot = *pending_;
        slot.mode = picture.mode;
        slot.dac = picture.dac;
        slot.cursor_on = picture.cursor_on;
        if (picture.mode == mode_graphics)
            slot.pixels = picture.pixels;
        else
            slot.text = picture.text;
        was_fresh = fresh_;
        fresh_ = true;
    }
    if (!was_fresh)
        events_.wake();  // one wake-up for any number of pictures not yet drawn
}

void Display::run(bool fullscreen, const Picture& first)
{
    auto report = [this](std::string error, std::string renderer) {
        std::lock_guard lock(start_mutex_);
        start_error_ = std::move(error);
        renderer_name_ = std::move(renderer);
        start_done_ = true;
        started_.notify_one();
    };
    if (std::string problem = prepare_video(); !problem.empty())
        return report(problem, "");
    catch_window_loss([this] {  // destroyed by another client: as a close
        closed_ = true;
        wake_game_();
    });
    quiet_wayland_where_absent();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return report(std::string("cannot open a window (no display?): ") + SDL_GetError(), "");
    if (!real_display()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return report("cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY leads to one)", "");
    }
    std::string error;
    {
        Window window;
        if (window.open(window_title(), fullscreen, error)) {
            set_window_icon(window.sdl_window());
            watch_window(window.sdl_window());
            window.draw(first);  // shows the window, its first picture already in it
            events_.attach(window.sdl_window());
            report("", window.renderer_name());
            loop(window);
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!error.empty())
        report(error, "");
}

void Display::handle_key(Window& window, const SDL_Event& e)
{
    const SDL_Scancode key = e.key.keysym.scancode;
    const Modifiers mods = modifiers_from(e.key.keysym.mod);
    if (e.type == SDL_KEYUP) {
        keys_.key_up(usage_of(key), mods);
        return;
    }
    if ((key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)) {
        if (!e.key.repeat)
            window.toggle_fullscreen();
        return;  // the window's key: the game never sees it
    }
    if ((key == SDL_SCANCODE_C || key == SDL_SCANCODE_PAUSE) && (e.key.keysym.mod & KMOD_CTRL)) {
        interrupted_ = true;  // DOS's break check: the program ends at its next call
        wake_game_();
        return;
    }
    if (keys_.key_down(usage_of(key), mods, e.key.repeat != 0) == Comfort::picture) {
        if (take_fresh())
            window.draw(*drawn_);  // the picture saved is the one the game last handed over
        keys_.print(*drawn_);
    }
}

bool Display::take_fresh()
{
    std::lock_guard lock(picture_mutex_);
    if (!fresh_)
        return false;
    std::swap(pending_, drawn_);
    fresh_ = false;
    return true;
}

void Display::loop(Window& window)
{
    Gamepads pads(pc_);
    bool minimised = false;
    while (!stop_) {
        bool redraw = false;
        SDL_Event e{};
        for (bool got = events_.next(e); got && !stop_; got = SDL_PollEvent(&e) != 0) {
            switch (e.type) {
            case SDL_QUIT:
                closed_ = true;
                wake_game_();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    closed_ = true;
                    wake_game_();
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    pc_.release_keys();  // a mere loss of focus plays on
                } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    minimised = true;
                    pc_.suspend();  // no one sees it: the game's clock stops
                } else {
                    if (minimised && (e.window.event == SDL_WINDOWEVENT_RESTORED
                                      || e.window.event == SDL_WINDOWEVENT_MAXIMIZED)) {
                        minimised = false;
                        pc_.resume();
                    }
                    redraw = true;  // exposed, resized, shown
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                handle_key(window, e);
                break;
            case SDL_SYSWMEVENT:
                if (destroyed(e)) {
                    closed_ = true;
                    wake_game_();
                }
                break;
            default:
                if (e.type == SDL_CONTROLLERBUTTONDOWN && keys_.end_pause())
                    break;  // a press ends the player's pause as a key does, and goes no further
                if (pads.handle(e))
                    events_.look_every(pads.any_open() ? pad_look_ms : -1);
                break;
            }
        }
        if (stop_)
            break;
        const bool fresh = take_fresh();
        window.show_caps_lock_hint(drawn_->mode == mode_graphics && (SDL_GetModState() & KMOD_CAPS) != 0);
        const PlayerKeys::Marks marks = keys_.marks();
        window.show_marks(marks.paused && marks.muted ? "paused, muted" : marks.paused ? "paused" : marks.muted ? "muted" : "");
        if (fresh)
            window.draw(*drawn_);
        else if (redraw)
            window.present();
    }
}

}  // namespace machine::sdl
