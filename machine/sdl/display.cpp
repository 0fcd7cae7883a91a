// The display thread: SDL's video, the events, the typematic, and drawing each new picture.
#include "machine/sdl/display.h"

#include <SDL.h>

#include <algorithm>

#include "machine/sdl/event_wait.h"
#include "machine/sdl/sdl_keys.h"
#include "machine/common/real_clock.h"
#include "machine/sdl/sdl_pc.h"
#include "machine/common/typematic.h"
#include "machine/sdl/window.h"
#include "machine/common/vga_timing.h"

namespace machine::sdl {

namespace {

constexpr std::int64_t blink_ns = 8 * vga::period_ns;    // the cursor blinks at the frame rate / 16
constexpr std::int64_t look_after_retrace_ns = 500'000;  // the game shows its frame within microseconds of the retrace
// On a loaded host the game's frame can come a few milliseconds after its
// retrace: when one is due, look again each millisecond this long rather than
// a whole period later.
constexpr std::int64_t late_frame_ns = 5'000'000;
constexpr std::int64_t late_look_ns = 1'000'000;
constexpr std::int64_t frame_due_ns = vga::period_ns * 9 / 2;  // the game's frames are 5 periods apart

}  // namespace

Display::Display(std::string title, bool fullscreen, const Picture& first)
{
    thread_ = std::thread(
        [this, t = std::move(title), fullscreen, first]() mutable { run(std::move(t), fullscreen, first); });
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
    stop_ = true;  // seen within a retrace period: every wait of the display thread ends by the next one
    thread_.join();
}

void Display::show(const Picture& picture)
{
    {
        std::lock_guard lock(picture_mutex_);
        pending_ = picture;
        fresh_ = true;
    }
    // No wake-up through SDL: pushing an event takes the X connection's lock,
    // which the display thread holds while it draws. It looks at each retrace.
}

bool Display::key_waiting()
{
    std::lock_guard lock(keys_mutex_);
    return buffer_.waiting();
}

int Display::take_code()
{
    std::lock_guard lock(keys_mutex_);
    return buffer_.take();
}

void Display::run(std::string title, bool fullscreen, const Picture& first)
{
    auto report = [this](std::string error, std::string renderer) {
        std::lock_guard lock(start_mutex_);
        start_error_ = std::move(error);
        renderer_name_ = std::move(renderer);
        start_done_ = true;
        started_.notify_one();
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return report(std::string("cannot open a window (no display?): ") + SDL_GetError(), "");
    if (!real_display()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return report("cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY leads to one)", "");
    }
    std::string error;
    {
        Window window;
        if (window.open(title, fullscreen, error)) {
            window.draw(first, true);  // shows the window, its first picture already in it
            report("", window.renderer_name());
            loop(window, first);
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!error.empty())
        report(error, "");
}

void Display::loop(Window& window, const Picture& first)
{
    auto push = [this](std::optional<Keystroke> key) {
        if (!key)
            return;
        std::lock_guard lock(keys_mutex_);
        buffer_.push(*key);  // a full buffer drops the keystroke, as the BIOS does
    };
    Typematic typematic;
    Picture shown = first;
    bool cursor_on = true;
    std::int64_t last_frame_ns = now_ns();
    EventWait events(window.sdl_window());

    while (!stop_) {
        // Awake just after each retrace (when a game frame is handed over), at the
        // next key repeat, and at the text cursor's blink.
        std::int64_t now = now_ns();
        std::int64_t wake = vga::next_retrace_start(now - look_after_retrace_ns) + look_after_retrace_ns;
        if (typematic.next_ns() >= 0)
            wake = std::min(wake, typematic.next_ns());
        if (shown.mode != mode_graphics)
            wake = std::min(wake, (now / blink_ns + 1) * blink_ns);
        else if (now - last_frame_ns >= frame_due_ns && vga::phase(now) < late_frame_ns)
            wake = std::min(wake, now + late_look_ns);
        int timeout_ms = static_cast<int>(std::max<std::int64_t>(0, (wake - now + 999'999) / 1'000'000));

        bool redraw = false;
        SDL_Event e{};
        for (bool got = events.next(e, timeout_ms); got; got = SDL_PollEvent(&e) != 0) {
            switch (e.type) {
            case SDL_QUIT:
                closed_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                    closed_ = true;
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    typematic.release_all();
                else
                    redraw = true;  // exposed, resized, shown
                break;
            case SDL_KEYDOWN: {
                if (e.key.repeat)
                    break;  // the host's repeat: the PC keyboard makes its own
                SDL_Scancode key = e.key.keysym.scancode;
                if ((key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)) {
                    window.toggle_fullscreen();
                    break;  // the window's key: the game never sees it
                }
                if ((key == SDL_SCANCODE_C || key == SDL_SCANCODE_PAUSE) && (e.key.keysym.mod & KMOD_CTRL)) {
                    interrupted_ = true;  // DOS's break check: the program ends at its next call
                    break;
                }
                typematic.press(key, now_ns());
                push(pc_keystroke(usage_of(key), modifiers_from(e.key.keysym.mod)));
                break;
            }
            case SDL_KEYUP:
                typematic.release(e.key.keysym.scancode);
                break;
            default:
                break;
            }
        }

        typematic.run_due(now_ns(), [&](int key) {
            push(pc_keystroke(static_cast<KeyUsage>(key), modifiers_from(static_cast<Uint16>(SDL_GetModState()))));
        });

        {
            std::lock_guard lock(picture_mutex_);
            if (fresh_) {
                shown = pending_;
                fresh_ = false;
                redraw = true;
                last_frame_ns = now_ns();
            }
        }
        bool blink_on = (now_ns() / blink_ns) % 2 == 0;
        if (shown.mode != mode_graphics && blink_on != cursor_on) {
            cursor_on = blink_on;
            redraw = true;
        }
        if (redraw)
            window.draw(shown, cursor_on);
    }
}

}  // namespace machine::sdl
