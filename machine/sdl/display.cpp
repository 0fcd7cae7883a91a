// The display thread: window, renderer, events, typematic and drawing.
#include "machine/sdl/display.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "machine/sdl/keymap.h"
#include "machine/sdl/real_clock.h"
#include "machine/sdl/sdl_pc.h"
#include "machine/sdl/typematic.h"
#include "machine/vga_timing.h"

namespace machine::sdl {

namespace {

constexpr int graphics_width = 320, graphics_height = 200;
constexpr std::int64_t blink_ns = 8 * vga::period_ns;  // the cursor blinks at the frame rate / 16
constexpr int idle_wait_ms = 100;

// The largest 4:3 rectangle in w x h, centred: 320x200 pixels 1.2 times as tall as wide.
SDL_Rect letterbox(int w, int h)
{
    SDL_Rect r{0, 0, w, h};
    if (static_cast<long>(w) * 3 > static_cast<long>(h) * 4)
        r.w = h * 4 / 3;
    else
        r.h = w * 3 / 4;
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

// The largest 4:3 window that fits about 80% of the desktop.
void default_size(int& w, int& h)
{
    SDL_DisplayMode mode{};
    int dw = 1024, dh = 768;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        dw = mode.w;
        dh = mode.h;
    }
    SDL_Rect r = letterbox(dw * 8 / 10, dh * 8 / 10);
    w = std::max(r.w / 4 * 4, 320);
    h = w * 3 / 4;
}

// SDL falls back to its invisible offscreen driver when it finds no display:
// that is no window for a person, unless SDL_VIDEODRIVER asked for it.
bool real_display()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        return false;
    bool invisible = SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return !invisible || (asked && SDL_strcmp(asked, driver) == 0);
}

}  // namespace

struct Display::Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* graphics = nullptr;  // 320x200
    SDL_Texture* text = nullptr;      // 720x400
    SDL_Texture* scaled = nullptr;    // an integer multiple of one of them, smoothed to the window
    int scaled_w = 0, scaled_h = 0;
    bool software = false;
    std::string renderer_name;
    std::vector<std::uint32_t> staging = std::vector<std::uint32_t>(TextScreen::width * TextScreen::height);
    Picture shown{};
    bool have_picture = false;
    bool cursor_on = true;
    Typematic typematic;

    ~Window()
    {
        if (scaled)
            SDL_DestroyTexture(scaled);
        if (text)
            SDL_DestroyTexture(text);
        if (graphics)
            SDL_DestroyTexture(graphics);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
    }

    bool open(const std::string& title, std::string& error);
    void draw();
    void copy_sharp(SDL_Texture* source, int sw, int sh, const SDL_Rect& dst);
};

void Display::Window::draw()
{
    SDL_Texture* source = nullptr;
    int sw = 0, sh = 0;
    if (shown.mode == mode_graphics) {
        std::array<std::uint32_t, 256> colour{};
        for (std::size_t i = 0; i < colour.size(); ++i)
            colour[i] = argb(shown.dac[i]);
        for (std::size_t i = 0; i < shown.pixels.size(); ++i)
            staging[i] = colour[shown.pixels[i]];
        source = graphics;
        sw = graphics_width;
        sh = graphics_height;
    } else {
        shown.text.render(shown.dac, cursor_on, staging.data());
        source = text;
        sw = TextScreen::width;
        sh = TextScreen::height;
    }
    SDL_UpdateTexture(source, nullptr, staging.data(), sw * static_cast<int>(sizeof(std::uint32_t)));

    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    copy_sharp(source, sw, sh, letterbox(ow, oh));
    SDL_RenderPresent(renderer);
}

// Nearest-neighbour to the integer multiple at or above the target size, then
// smoothed down to it: sharp pixels of even size, never blurred ones. The
// software renderer draws plain nearest-neighbour instead, which costs less.
void Display::Window::copy_sharp(SDL_Texture* source, int sw, int sh, const SDL_Rect& dst)
{
    int kx = (dst.w + sw - 1) / sw, ky = (dst.h + sh - 1) / sh;
    if (software || (kx * sw == dst.w && ky * sh == dst.h)) {
        SDL_RenderCopy(renderer, source, nullptr, &dst);
        return;
    }
    if (!scaled || scaled_w != kx * sw || scaled_h != ky * sh) {
        if (scaled)
            SDL_DestroyTexture(scaled);
        scaled_w = kx * sw;
        scaled_h = ky * sh;
        scaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, scaled_w, scaled_h);
        if (scaled)
            SDL_SetTextureScaleMode(scaled, SDL_ScaleModeLinear);
    }
    if (!scaled || SDL_SetRenderTarget(renderer, scaled) != 0) {
        SDL_RenderCopy(renderer, source, nullptr, &dst);
        return;
    }
    SDL_RenderCopy(renderer, source, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderCopy(renderer, scaled, nullptr, &dst);
}

Display::Display(std::string title)
{
    thread_ = std::thread([this, t = std::move(title)]() mutable { run(std::move(t)); });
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
    stop_ = true;
    SDL_Event e{};
    e.type = wake_event_;
    SDL_PushEvent(&e);
    thread_.join();
}

void Display::show(const Picture& picture)
{
    {
        std::lock_guard lock(picture_mutex_);
        pending_ = picture;
        fresh_ = true;
    }
    SDL_Event e{};
    e.type = wake_event_;
    SDL_PushEvent(&e);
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

void Display::clear_keys()
{
    std::lock_guard lock(keys_mutex_);
    buffer_.clear();
}

// Opens the window, its renderer and textures; false with the reason if any fails.
bool Display::Window::open(const std::string& title, std::string& error)
{
    int width = 0, height = 0;
    default_size(width, height);
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_RESIZABLE);
    if (window)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (window && !renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer) {
        graphics = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, graphics_width,
                                     graphics_height);
        text = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, TextScreen::width,
                                 TextScreen::height);
    }
    if (!graphics || !text) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetTextureScaleMode(graphics, SDL_ScaleModeNearest);
    SDL_SetTextureScaleMode(text, SDL_ScaleModeNearest);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    renderer_name = info.name ? info.name : "";
    SDL_StopTextInput();          // keys by position only: no text input, no IME
    SDL_ShowCursor(SDL_DISABLE);  // hidden while over the window
    return true;
}

void Display::run(std::string title)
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
        Window w;
        if (w.open(title, error)) {
            wake_event_ = SDL_RegisterEvents(1);
            report("", w.renderer_name);
            loop(w);
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!error.empty())
        report(error, "");
}

void Display::loop(Window& w)
{
    auto push = [this](std::optional<Keystroke> key) {
        if (!key)
            return;
        std::lock_guard lock(keys_mutex_);
        buffer_.push(*key);  // a full buffer drops the keystroke, as the BIOS does
    };

    while (!stop_) {
        std::int64_t now = now_ns();
        std::int64_t wake = now + idle_wait_ms * 1'000'000LL;
        if (w.typematic.next_ns() >= 0)
            wake = std::min(wake, w.typematic.next_ns());
        bool text_mode = w.have_picture && w.shown.mode != mode_graphics;
        if (text_mode)
            wake = std::min(wake, (now / blink_ns + 1) * blink_ns);
        int timeout_ms = static_cast<int>(std::max<std::int64_t>(0, (wake - now + 999'999) / 1'000'000));

        bool redraw = false;
        SDL_Event e{};
        for (bool got = SDL_WaitEventTimeout(&e, timeout_ms) != 0; got; got = SDL_PollEvent(&e) != 0) {
            switch (e.type) {
            case SDL_QUIT:
                closed_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                    closed_ = true;
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    w.typematic.release_all();
                else
                    redraw = true;  // exposed, resized, shown
                break;
            case SDL_KEYDOWN: {
                if (e.key.repeat)
                    break;  // the host's repeat: the PC keyboard makes its own
                SDL_Scancode key = e.key.keysym.scancode;
                if ((key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)) {
                    bool full = (SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                    SDL_SetWindowFullscreen(w.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    break;  // the window's key: the game never sees it
                }
                presses_.fetch_add(1);
                w.typematic.press(key, now_ns());
                push(pc_keystroke(key, modifiers_from(e.key.keysym.mod)));
                break;
            }
            case SDL_KEYUP:
                w.typematic.release(e.key.keysym.scancode);
                break;
            default:
                break;
            }
        }

        w.typematic.run_due(now_ns(), [&](int key) {
            push(pc_keystroke(static_cast<SDL_Scancode>(key), modifiers_from(static_cast<Uint16>(SDL_GetModState()))));
        });

        {
            std::lock_guard lock(picture_mutex_);
            if (fresh_) {
                w.shown = pending_;
                w.have_picture = true;
                fresh_ = false;
                redraw = true;
            }
        }
        bool cursor_on = (now_ns() / blink_ns) % 2 == 0;
        if (w.shown.mode != mode_graphics && cursor_on != w.cursor_on) {
            w.cursor_on = cursor_on;
            redraw = true;
        }
        if (redraw && w.have_picture)
            w.draw();
    }
}

}  // namespace machine::sdl
