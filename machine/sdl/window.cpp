// The window: its renderer, the shown mode's texture, and drawing at 4:3.
#include "machine/sdl/window.h"

#include <algorithm>
#include <filesystem>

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

// Whether the machine has a GPU for GL to draw with. Without one (a server, a
// virtual machine, Xvfb) GL would be Mesa's software rasteriser: slower than a
// plain blit, and it writes a shader cache under HOME. Not even tried, then.
bool gpu_device()
{
    std::error_code ec;
    if (std::filesystem::exists("/dev/nvidia0", ec))
        return true;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("renderD") || name.starts_with("card"))
            return true;
    }
    return false;
}

}  // namespace

Window::~Window()
{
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
    const bool gpu = gpu_device();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // a software renderer blits to X's own framebuffer
    if (!gpu)
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    int width = 0, height = 0;
    default_size(width, height);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    if (gpu)
        flags |= SDL_WINDOW_OPENGL;
    if (fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window_ && gpu)
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ && rasterised_in_software()) {
        // A GPU that this display cannot use: GL on the CPU costs many times what a plain blit does.
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (window_ && !renderer_)
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_ || !make_texture(TextScreen::width, TextScreen::height)) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    renderer_name_ = info.name ? info.name : "";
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
    void* pixels = nullptr;
    int pitch = 0;
    if (!make_texture(picture.width(), picture.height()) || SDL_LockTexture(screen_, nullptr, &pixels, &pitch) != 0)
        return;
    machine::draw(picture, argb8888, static_cast<std::uint32_t*>(pixels), pitch / 4);
    SDL_UnlockTexture(screen_);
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
    if (!screen_)
        return;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    SDL_Rect dst = letterbox(ow, oh);
    if (dst.w != ow || dst.h != oh) {  // black bars; a window of 4:3 needs none
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    copy_sharp(screen_, screen_w_, screen_h_, dst);
    SDL_RenderPresent(renderer_);
}

// Nearest-neighbour to the integer multiple at or above the target size, then
// smoothed down to it: sharp pixels of even size, never blurred ones. The
// software renderer draws plain nearest-neighbour instead, which costs less.
void Window::copy_sharp(SDL_Texture* source, int sw, int sh, const SDL_Rect& dst)
{
    int kx = (dst.w + sw - 1) / sw, ky = (dst.h + sh - 1) / sh;
    if (software_ || (kx * sw == dst.w && ky * sh == dst.h)) {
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
