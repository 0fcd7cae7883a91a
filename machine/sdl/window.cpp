// The window: its renderer, the shown mode's texture, and drawing at 4:3.
#include "machine/sdl/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "machine/common/text_screen.h"

namespace machine::sdl {

namespace {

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

}  // namespace

// The largest whole multiple of 320x240 (the 4:3 picture, each column m pixels
// wide) that fits nine tenths of the desktop's usable area; at five times and
// its multiples every row is a whole number of pixels too.
void default_window_size(int desktop_w, int desktop_h, int& w, int& h)
{
    const int m = std::max(1, std::min(desktop_w * 9 / 10 / 320, desktop_h * 9 / 10 / 240));
    w = 320 * m;
    h = 240 * m;
}

namespace {

void default_size(int& w, int& h)
{
    SDL_Rect usable{0, 0, 1024, 768};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        usable = {0, 0, 1024, 768};
    default_window_size(usable.w, usable.h, w, h);
}

// Whether the current GL context is drawn by the CPU (Mesa's llvmpipe or softpipe).
bool rasterised_in_software()
{
    if (!SDL_GL_GetCurrentContext())
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int gl_renderer = 0x1F01;
    const unsigned char* name = get_string ? get_string(gl_renderer) : nullptr;
    if (!name)
        return false;
    std::string n(reinterpret_cast<const char*>(name));
    return n.find("llvmpipe") != std::string::npos || n.find("softpipe") != std::string::npos ||
           n.find("Software Rasterizer") != std::string::npos;
}

}  // namespace

Window::~Window()
{
    if (frame_)
        SDL_DestroyTexture(frame_);
    if (scaled_)
        SDL_DestroyTexture(scaled_);
    if (screen_)
        SDL_DestroyTexture(screen_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
}

// Opens the window, its renderer and textures; false with the reason if any fails.
// The renderer is chosen before the window is made, and the window made to suit
// it: a GL renderer on a window made without GL would make SDL destroy the
// window and make another, which a player sees flash.
bool Window::open(const std::string& title, bool fullscreen, std::string& error)
{
    // X11 has a framebuffer of its own (XShm) for the software renderer to blit
    // to; SDL's Wayland has none, and there even a software renderer would draw
    // through GL, on the CPU without a GPU. So on Wayland GL it is, always, and
    // no vsync: a compositor never tears, and a wait for its frame callback
    // would hold up the keys.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool wayland = driver && SDL_strcmp(driver, "wayland") == 0;
    const bool gl = gpu_device() || wayland;
    if (!wayland)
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
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, flags);
    if (window_)
        leave_placement_to_the_window_manager(window_);
    if (window_ && gl)
        renderer_ =
            SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | (wayland ? 0 : SDL_RENDERER_PRESENTVSYNC));
    bool cpu_drawn_gl = renderer_ && rasterised_in_software();
    if (cpu_drawn_gl && !wayland) {
        // A GPU that this display cannot use: GL on the CPU costs many times what a plain blit does.
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        cpu_drawn_gl = false;
    }
    if (window_ && !renderer_ && !wayland) {
        // X11's framebuffer, where its pixels are the picture's own as they
        // stand (four bytes, eight bits a colour): the CPU draws into it itself.
        const SDL_Surface* surface = SDL_GetWindowSurface(window_);
        const SDL_PixelFormat* f = surface ? surface->format : nullptr;
        framebuffer_ = f && f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
    }
    if (window_ && !renderer_ && !framebuffer_)
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    SDL_RendererInfo info{};
    if (renderer_)
        SDL_GetRendererInfo(renderer_, &info);
    // Scaled by the CPU whenever the CPU draws anyway: then the renderer only
    // copies one finished picture, pixel for pixel, and needs no texture of the mode's size.
    cpu_scaling_ = framebuffer_ || (info.flags & SDL_RENDERER_SOFTWARE) != 0 || cpu_drawn_gl;
    if (!(renderer_ || framebuffer_) || (!cpu_scaling_ && !make_texture(TextScreen::width, TextScreen::height))) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    renderer_name_ = framebuffer_ ? "software" : info.name ? info.name : "";  // what SDL's would be called
    if (cpu_drawn_gl)
        renderer_name_ += " (on the CPU)";
    SDL_StopTextInput();          // keys by position only: no text input, no IME
    SDL_ShowCursor(SDL_DISABLE);  // hidden while over the window
    return true;
}

// The texture of the mode being shown, made anew when the mode changes.
bool Window::make_texture(int width, int height)
{
    if (screen_ && screen_w_ == width && screen_h_ == height)
        return true;
    if (screen_)
        SDL_DestroyTexture(screen_);
    screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    screen_w_ = screen_ ? width : 0;
    screen_h_ = screen_ ? height : 0;
    if (screen_)
        SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
    return screen_ != nullptr;
}

void Window::draw(const Picture& picture)
{
    if (cpu_scaling_) {
        stage(picture);
    } else {
        void* pixels = nullptr;
        int pitch = 0;
        if (!make_texture(picture.width(), picture.height()) || SDL_LockTexture(screen_, nullptr, &pixels, &pitch) != 0)
            return;
        machine::draw(picture, argb8888, static_cast<std::uint32_t*>(pixels), pitch / 4);
        SDL_UnlockTexture(screen_);
    }
    if (framebuffer_)
        draw_into_framebuffer(false);
    else
        present();
    if (!shown_) {
        // Shown only now, already holding the picture; presented again once
        // mapped, as an unmapped window keeps nothing of what was put into it.
        SDL_ShowWindow(window_);
        shown_ = true;
        present();
    }
}

void Window::present()
{
    if (framebuffer_) {
        draw_into_framebuffer(true);
        return;
    }
    if (cpu_scaling_ ? staged_w_ == 0 : !screen_)
        return;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    SDL_Rect dst = letterbox(ow, oh);
    if (dst.w <= 0 || dst.h <= 0)
        return;                        // a window shrunk to nothing shows nothing
    if (dst.w != ow || dst.h != oh) {  // black bars; a window of 4:3 needs none
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    if (cpu_scaling_)
        copy_scaled_by_cpu(dst);
    else
        copy_sharp(screen_, screen_w_, screen_h_, dst);
    SDL_RenderPresent(renderer_);
}

void Window::show_caps_lock_hint(bool on)
{
    if (on == caps_hint_ || !window_)
        return;
    caps_hint_ = on;
    SDL_SetWindowTitle(window_,
                       on ? "Snake \xE2\x80\x94 Caps Lock is on: capital letters do not steer" : title_.c_str());
}

// The picture kept for the CPU to scale, and the rows of it that differ from
// the last one marked; a change of mode or of the DAC marks them all.
void Window::stage(const Picture& picture)
{
    const int w = picture.width(), h = picture.height();
    if (w != staged_w_ || h != staged_h_) {
        staged_w_ = w;
        staged_h_ = h;
        staged_rows_.assign(static_cast<std::size_t>(w) *
                                (picture.mode == mode_graphics ? 1 : TextScreen::cell_height),
                            0);
        changed_rows_.assign(static_cast<std::size_t>(h), true);
    } else if (picture.dac != staged_.dac) {
        changed_rows_.assign(static_cast<std::size_t>(h), true);
    } else if (picture.mode == mode_graphics) {
        for (std::size_t y = 0; y < 200; ++y)
            if (std::memcmp(&picture.pixels[y * 320], &staged_.pixels[y * 320], 320) != 0)
                changed_rows_[y] = true;
    } else {
        const TextScreen &now = picture.text, &was = staged_.text;
        auto mark = [&](int row) {
            std::fill_n(changed_rows_.begin() + row * TextScreen::cell_height, TextScreen::cell_height, true);
        };
        if (picture.cursor_on != staged_.cursor_on || now.cursor_row() != was.cursor_row() ||
            now.cursor_column() != was.cursor_column()) {
            mark(now.cursor_row());
            mark(was.cursor_row());
        }
        for (int row = 0; row < TextScreen::rows; ++row)
            for (int column = 0; column < TextScreen::columns; ++column)
                if (now.at(row, column).ch != was.at(row, column).ch ||
                    now.at(row, column).attr != was.at(row, column).attr) {
                    mark(row);
                    break;
                }
    }
    staged_ = picture;
}

// Source row y of the staged picture as pixels, good until the next is asked for.
const std::uint32_t* Window::staged_row(int y)
{
    if (staged_.mode == mode_graphics) {
        const std::uint8_t* in = &staged_.pixels[static_cast<std::size_t>(y) * 320];
        for (std::size_t x = 0; x < 320; ++x)
            staged_rows_[x] = staged_colours_[in[x]];
        return staged_rows_.data();
    }
    const int band = y / TextScreen::cell_height;
    if (band != staged_band_) {
        staged_.text.render(staged_colours_, staged_.cursor_on, staged_rows_.data(), TextScreen::width, band, band + 1);
        staged_band_ = band;
    }
    return &staged_rows_[static_cast<std::size_t>(y % TextScreen::cell_height) * TextScreen::width];
}

// The staged rows changed since the last picture scaled into the target of
// dst's size, a run of rows at a time: lock(first, end, pixels, pitch) gives
// the run's first row and the pitch in pixels, or false if it cannot; unlock()
// follows each run drawn. The runs, as target rows; in play a few cells' worth.
template <class Lock, class Unlock>
std::vector<std::pair<int, int>> Window::scale_changed_rows(const SDL_Rect& dst, Lock lock, Unlock unlock)
{
    if (std::find(changed_rows_.begin(), changed_rows_.end(), true) == changed_rows_.end())
        return {};
    scaler_.resize(staged_w_, staged_h_, dst.w, dst.h);
    staged_colours_ = colours_of(staged_.dac, argb8888);
    staged_band_ = -1;
    const auto source_row = [this](int y) { return staged_row(y); };
    bool made = true;
    auto runs = scaler_.rows_to_make(&changed_rows_);
    for (const auto& [first, end] : runs) {
        std::uint32_t* pixels = nullptr;
        int pitch = 0;
        if (!lock(first, end, pixels, pitch)) {
            made = false;
            continue;
        }
        scaler_.scale(source_row, first, end, pixels, pitch);
        unlock();
    }
    changed_rows_.assign(changed_rows_.size(), !made);  // a target that would not lock: all again next time
    return runs;
}

// The staged picture scaled into a texture of the target's size, then copied
// to the window one to one, with no blending (GL drawn by the CPU).
void Window::copy_scaled_by_cpu(const SDL_Rect& dst)
{
    if (!frame_ || frame_w_ != dst.w || frame_h_ != dst.h) {
        if (frame_)
            SDL_DestroyTexture(frame_);
        frame_w_ = dst.w;
        frame_h_ = dst.h;
        frame_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame_w_, frame_h_);
        if (!frame_)
            return;
        SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
        changed_rows_.assign(changed_rows_.size(), true);
    }
    scale_changed_rows(
        dst,
        [this](int first, int end, std::uint32_t*& pixels, int& pitch) {
            const SDL_Rect rows{0, first, frame_w_, end - first};
            void* locked = nullptr;
            if (SDL_LockTexture(frame_, &rows, &locked, &pitch) != 0)
                return false;
            pixels = static_cast<std::uint32_t*>(locked);
            pitch /= static_cast<int>(sizeof(std::uint32_t));
            return true;
        },
        [this] { SDL_UnlockTexture(frame_); });
    SDL_RenderCopy(renderer_, frame_, nullptr, &dst);
}

// The staged picture scaled straight into the window's framebuffer, and sent:
// only the rows that changed, or (whole) the window again, bars and all. A
// framebuffer that SDL made anew (the window resized) is drawn whole.
void Window::draw_into_framebuffer(bool whole)
{
    if (staged_w_ == 0)
        return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface)
        return;
    if (surface != surface_ || surface->w != surface_w_ || surface->h != surface_h_) {
        surface_ = surface;
        surface_w_ = surface->w;
        surface_h_ = surface->h;
        whole = true;
    }
    const SDL_Rect dst = letterbox(surface->w, surface->h);
    if (dst.w <= 0 || dst.h <= 0)
        return;  // a window shrunk to nothing shows nothing
    if (whole) {
        SDL_FillRect(surface, nullptr, 0);  // the bars black
        changed_rows_.assign(changed_rows_.size(), true);
    }
    // A window's framebuffer is plain memory, never locked (SDL's own renderer does not).
    const int pitch = surface->pitch / static_cast<int>(sizeof(std::uint32_t));
    std::uint32_t* const origin = static_cast<std::uint32_t*>(surface->pixels) + dst.y * pitch + dst.x;
    const auto runs = scale_changed_rows(
        dst,
        [&](int first, int, std::uint32_t*& pixels, int& run_pitch) {
            pixels = origin + static_cast<std::ptrdiff_t>(first) * pitch;
            run_pitch = pitch;
            return true;
        },
        [] {});
    if (whole) {
        SDL_UpdateWindowSurface(window_);
        return;
    }
    if (runs.empty())
        return;
    std::vector<SDL_Rect> sent;
    sent.reserve(runs.size());
    for (const auto& [first, end] : runs)
        sent.push_back({dst.x, dst.y + first, dst.w, end - first});
    SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size()));
}

// With a GPU: nearest-neighbour to the integer multiple at or above the target
// size, then smoothed down to it, as the CPU's scaler does.
void Window::copy_sharp(SDL_Texture* source, int sw, int sh, const SDL_Rect& dst)
{
    int kx = (dst.w + sw - 1) / sw, ky = (dst.h + sh - 1) / sh;
    if (kx * sw == dst.w && ky * sh == dst.h) {
        SDL_RenderCopy(renderer_, source, nullptr, &dst);
        return;
    }
    if (!scaled_ || scaled_w_ != kx * sw || scaled_h_ != ky * sh) {
        if (scaled_)
            SDL_DestroyTexture(scaled_);
        scaled_w_ = kx * sw;
        scaled_h_ = ky * sh;
        scaled_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, scaled_w_, scaled_h_);
        if (scaled_)
            SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
    }
    if (!scaled_ || SDL_SetRenderTarget(renderer_, scaled_) != 0) {
        SDL_RenderCopy(renderer_, source, nullptr, &dst);
        return;
    }
    SDL_RenderCopy(renderer_, source, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, scaled_, nullptr, &dst);
}

void Window::toggle_fullscreen()
{
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// SDL falls back to its invisible offscreen driver when it finds no display.
bool real_display()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        return false;
    bool invisible = SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return !invisible || (asked && SDL_strcmp(asked, driver) == 0);
}

}  // namespace machine::sdl
