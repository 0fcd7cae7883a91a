// How the window draws, from what the machine and its display are: the renderer
// tried and the path taken (where the picture sits: machine/common/picture_fit.h). Pure, so that every
// case is tried without a display; asked on the display thread as the window
// opens, one step at a time as each fact is found out.
#pragma once

namespace machine::sdl {

enum class Gl {
    untried,
    unavailable,  // not wanted, or no GL renderer could be made
    on_gpu,
    on_cpu,       // Mesa's software rasteriser draws it
    given_up,     // made, found on the CPU, and destroyed again
};

enum class Framebuffer {
    untried,
    unusable,  // none, or its pixels are not the picture's own (four bytes, eight bits a colour)
    argb8888,
};

struct VideoFacts {
    bool wayland = false;  // SDL's video driver is Wayland's
    bool gpu = false;      // the machine has a GPU device for GL
    Gl gl = Gl::untried;
    Framebuffer framebuffer = Framebuffer::untried;
    bool software_renderer = false;  // SDL's software renderer has been made
};

enum class Step {
    try_gl,                    // make a GL renderer and find out who draws it
    give_up_gl,                // destroy it again
    try_framebuffer,           // look at the window's own framebuffer
    make_software_renderer,
    // Where the window then draws:
    gpu_scales,                // the mode's texture, sharp then smooth on the GPU
    cpu_scales_to_texture,     // the CPU's scaling into a texture the renderer copies one to one
    cpu_scales_to_framebuffer, // the CPU's scaling straight into the framebuffer, only changed rows sent
};

// What to do next, given what is known so far.
Step next_step(const VideoFacts& facts);

// Whether a path has been reached (no more steps), and whether the CPU scales on it.
bool is_path(Step step);
bool cpu_scales(Step path);

// Whether the window is made for GL: asked before it is made, as a GL renderer
// on a window made without GL would make SDL destroy the window and make another.
bool wants_gl(const VideoFacts& facts);

// Whether a GL renderer waits for the vertical retrace: not on Wayland, whose
// compositor never tears, and where a wait for its frame callback holds up the keys.
bool gl_vsync(const VideoFacts& facts);

// The default window for a desktop of this usable size.
void default_window_size(int desktop_w, int desktop_h, int& w, int& h);

}  // namespace machine::sdl
