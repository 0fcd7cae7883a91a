// The three drawing paths over one renderer, or none (the framebuffer); the display thread's.
#include "machine/sdl/drawing.h"

#include <vector>

#include "machine/common/picture_fit.h"
#include "machine/common/text_screen.h"
#include "machine/sdl/video_setup.h"

namespace machine::sdl {

namespace {

SDL_Rect sdl_rect(const Rect& r) { return {r.x, r.y, r.w, r.h}; }

// A texture of w x h, made anew only when it has none or another size: true when
// it was made now (and may be set up), false when it was kept or cannot be had.
bool resize_texture(SDL_Renderer* renderer, SDL_Texture*& texture, int& tw, int& th, int w, int h, int access)
{
    if (texture && tw == w && th == h)
        return false;
    if (texture)
        SDL_DestroyTexture(texture);
    tw = w;
    th = h;
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, access, w, h);
    return texture != nullptr;
}

}  // namespace

Drawing::~Drawing()
{
    if (frame_)
        SDL_DestroyTexture(frame_);
    if (scaled_)
        SDL_DestroyTexture(scaled_);
    if (screen_)
        SDL_DestroyTexture(screen_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
}

bool Drawing::open(SDL_Window* window, VideoFacts facts, std::string& error)
{
    window_ = window;
    Step step = next_step(facts);
    for (; !is_path(step); step = next_step(facts)) {
        switch (step) {
        case Step::try_gl:
            renderer_ =
                SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | (gl_vsync(facts) ? SDL_RENDERER_PRESENTVSYNC : 0));
            facts.gl = !renderer_ ? Gl::unavailable : rasterised_in_software() ? Gl::on_cpu : Gl::on_gpu;
            break;
        case Step::give_up_gl:
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
            facts.gl = Gl::given_up;
            break;
        case Step::try_framebuffer: {
            const SDL_Surface* surface = SDL_GetWindowSurface(window_);
            const SDL_PixelFormat* f = surface ? surface->format : nullptr;
            const bool own = f && f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
            facts.framebuffer = own ? Framebuffer::argb8888 : Framebuffer::unusable;
            break;
        }
        case Step::make_software_renderer:
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
            if (!renderer_) {
                error = std::string("cannot open a window: ") + SDL_GetError();
                return false;
            }
            facts.software_renderer = true;
            break;
        default:
            break;
        }
    }
    path_ = step;
    if (path_ == Step::gpu_scales && !make_texture(TextScreen::width, TextScreen::height)) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    if (renderer_)
        SDL_GetRendererInfo(renderer_, &info);
    // As SDL's own would be called.
    renderer_name_ = path_ == Step::cpu_scales_to_framebuffer ? "software" : info.name ? info.name : "";
    if (facts.gl == Gl::on_cpu)
        renderer_name_ += " (on the CPU)";
    return true;
}

// The texture of the mode being shown, made anew when the mode changes.
bool Drawing::make_texture(int width, int height)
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

void Drawing::draw(const Picture& picture)
{
    if (cpu_scales(path_)) {
        stager_.stage(picture);
    } else {
        void* pixels = nullptr;
        int pitch = 0;
        if (!make_texture(picture.width(), picture.height()) || SDL_LockTexture(screen_, nullptr, &pixels, &pitch) != 0)
            return;
        machine::draw(picture, argb8888, static_cast<std::uint32_t*>(pixels), pitch / 4);
        SDL_UnlockTexture(screen_);
    }
    if (path_ == Step::cpu_scales_to_framebuffer)
        draw_into_framebuffer(false);
    else
        present();
}

void Drawing::present()
{
    if (path_ == Step::cpu_scales_to_framebuffer) {
        draw_into_framebuffer(true);
        return;
    }
    if (cpu_scales(path_) ? stager_.empty() : !screen_)
        return;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const SDL_Rect dst = sdl_rect(letterbox(ow, oh));
    if (dst.w <= 0 || dst.h <= 0)
        return;                        // a window shrunk to nothing shows nothing
    if (dst.w != ow || dst.h != oh) {  // black bars; a window of 4:3 needs none
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    if (cpu_scales(path_))
        copy_scaled_by_cpu(dst);
    else
        copy_sharp(dst);
    SDL_RenderPresent(renderer_);
}

// The staged picture scaled into a texture of the target's size, then copied
// to the window one to one, with no blending.
void Drawing::copy_scaled_by_cpu(const SDL_Rect& dst)
{
    if (resize_texture(renderer_, frame_, frame_w_, frame_h_, dst.w, dst.h, SDL_TEXTUREACCESS_STREAMING)) {
        SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
        stager_.mark_all();
    }
    if (!frame_)
        return;
    stager_.scale_changed(
        dst.w, dst.h,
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
void Drawing::draw_into_framebuffer(bool whole)
{
    if (stager_.empty())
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
    const SDL_Rect dst = sdl_rect(letterbox(surface->w, surface->h));
    if (dst.w <= 0 || dst.h <= 0)
        return;  // a window shrunk to nothing shows nothing
    if (whole) {
        SDL_FillRect(surface, nullptr, 0);  // the bars black
        stager_.mark_all();
    }
    // A window's framebuffer is plain memory, never locked (SDL's own renderer does not).
    const int pitch = surface->pitch / static_cast<int>(sizeof(std::uint32_t));
    std::uint32_t* const origin = static_cast<std::uint32_t*>(surface->pixels) + dst.y * pitch + dst.x;
    const auto runs = stager_.scale_changed(
        dst.w, dst.h,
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

// With a GPU: nearest-neighbour to the whole multiple at or above the target
// size, then smoothed down to it, as the CPU's scaler does.
void Drawing::copy_sharp(const SDL_Rect& dst)
{
    const Size sharp = sharp_size(screen_w_, screen_h_, dst.w, dst.h, Sharp::at_or_above);
    if (sharp.w == dst.w && sharp.h == dst.h) {
        SDL_RenderCopy(renderer_, screen_, nullptr, &dst);
        return;
    }
    if (resize_texture(renderer_, scaled_, scaled_w_, scaled_h_, sharp.w, sharp.h, SDL_TEXTUREACCESS_TARGET))
        SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
    if (!scaled_ || SDL_SetRenderTarget(renderer_, scaled_) != 0) {
        SDL_RenderCopy(renderer_, screen_, nullptr, &dst);
        return;
    }
    SDL_RenderCopy(renderer_, screen_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, scaled_, nullptr, &dst);
}

}  // namespace machine::sdl
