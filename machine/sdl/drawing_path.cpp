// The drawing path's rules, as pure functions of the facts.
#include "machine/sdl/drawing_path.h"

#include <algorithm>

namespace machine::sdl {

// X11 has a framebuffer of its own (XShm) for the CPU to draw into; SDL's
// Wayland has none, and there even a software renderer would draw through GL,
// on the CPU without a GPU. So on Wayland GL it is, always. Without a GPU on
// X11 GL would be Mesa's rasteriser: slower than a plain blit, and it writes a
// shader cache under HOME. Not even tried, then; and given up if it turns out so.
Step next_step(const VideoFacts& f)
{
    switch (f.gl) {
    case Gl::untried:
        if (wants_gl(f))
            return Step::try_gl;
        break;
    case Gl::on_gpu:
        return Step::gpu_scales;
    case Gl::on_cpu:
        return f.wayland ? Step::cpu_scales_to_texture : Step::give_up_gl;
    case Gl::unavailable:
    case Gl::given_up:
        break;
    }
    if (!f.wayland && f.framebuffer == Framebuffer::untried)
        return Step::try_framebuffer;
    if (!f.wayland && f.framebuffer == Framebuffer::argb8888)
        return Step::cpu_scales_to_framebuffer;
    return f.software_renderer ? Step::cpu_scales_to_texture : Step::make_software_renderer;
}

bool is_path(Step step)
{
    return step == Step::gpu_scales || step == Step::cpu_scales_to_texture || step == Step::cpu_scales_to_framebuffer;
}

// Scaled by the CPU whenever the CPU draws anyway: then the renderer only copies
// one finished picture, pixel for pixel, and needs no texture of the mode's size.
bool cpu_scales(Step path) { return path == Step::cpu_scales_to_texture || path == Step::cpu_scales_to_framebuffer; }

bool wants_gl(const VideoFacts& f) { return f.gpu || f.wayland; }

bool gl_vsync(const VideoFacts& f) { return !f.wayland; }

// The largest whole multiple of 320x240 (the 4:3 picture, each column m pixels
// wide) that fits nine tenths of the desktop's usable area; at five times and
// its multiples every row is a whole number of pixels too.
void default_window_size(int desktop_w, int desktop_h, int& w, int& h)
{
    const int m = std::max(1, std::min(desktop_w * 9 / 10 / 320, desktop_h * 9 / 10 / 240));
    w = 320 * m;
    h = 240 * m;
}

}  // namespace machine::sdl
