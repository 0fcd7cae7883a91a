// The window's drawing path from the facts of the machine and its display, as
// the window's opening walks it: every kind of desktop, without a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/sdl/drawing_path.h"

namespace {

using machine::sdl::Framebuffer;
using machine::sdl::Gl;
using machine::sdl::Step;
using machine::sdl::VideoFacts;

const char* name(Step s)
{
    // With no default here, compilers that warn about unhandled enumerators can point at a Step
    // added later; a value without a case falls through to "?".
    switch (s) {
    case Step::try_gl: return "try GL";
    case Step::give_up_gl: return "give up GL";
    case Step::try_framebuffer: return "try the framebuffer";
    case Step::make_software_renderer: return "make the software renderer";
    case Step::gpu_scales: return "GPU scales";
    case Step::cpu_scales_to_texture: return "CPU scales to a texture";
    case Step::cpu_scales_to_framebuffer: return "CPU scales to the framebuffer";
    }
    return "?";
}

// One row of the table: two facts known from the start, two answers that walk gives only when
// next_step asks for them, and what is expected. The Xvfb row says Gl::on_gpu though its steps
// never try GL, so that value goes unread.
struct Desktop {
    const char* what;
    bool wayland, gpu;
    Gl gl_made;               // what a GL renderer turns out to be, if one is tried
    Framebuffer framebuffer;  // what the window's framebuffer is, if it is looked at
    std::vector<Step> steps;  // ending in the path
    bool gl_window, vsync;
};

// The steps next_step asks for, each answered as this desktop would, to the path.
std::vector<Step> walk(const Desktop& d)
{
    // The GL, framebuffer and software renderer facts keep their defaults until a step below
    // answers them.
    VideoFacts facts;
    facts.wayland = d.wayland;
    facts.gpu = d.gpu;
    std::vector<Step> steps;
    // The longest expected walk has four steps; the bound turns a next_step that keeps asking into
    // a failure instead of an endless loop.
    for (int guard = 0; guard < 10; ++guard) {
        const Step s = machine::sdl::next_step(facts);
        steps.push_back(s);
        if (machine::sdl::is_path(s))
            return steps;
        switch (s) {
        case Step::try_gl: facts.gl = d.gl_made; break;
        // This replaces the on_cpu answer that try_gl stored, so next_step moves on: on X11 with
        // an unusable GPU it then tries the framebuffer.
        case Step::give_up_gl: facts.gl = Gl::given_up; break;
        case Step::try_framebuffer: facts.framebuffer = d.framebuffer; break;
        case Step::make_software_renderer: facts.software_renderer = true; break;
        default: break;
        }
    }
    ADD_FAILURE() << "no path after ten steps";
    return steps;
}

// Joined into one text, so a mismatch prints as words, such as "try GL, GPU scales".
std::string names(const std::vector<Step>& steps)
{
    std::string out;
    for (Step s : steps)
        out += std::string(out.empty() ? "" : ", ") + name(s);
    return out;
}

TEST(DrawingPath, EachDesktopWalksToItsPath)
{
    using S = Step;
    // GL on the CPU is given up on X11 but kept on Wayland, where the framebuffer is not tried
    // even when it is argb8888.
    const Desktop cases[] = {
        {"X11 with a GPU", false, true, Gl::on_gpu, Framebuffer::argb8888, {S::try_gl, S::gpu_scales}, true, true},
        {"X11, a GPU the display cannot use", false, true, Gl::on_cpu, Framebuffer::argb8888,
         {S::try_gl, S::give_up_gl, S::try_framebuffer, S::cpu_scales_to_framebuffer}, true, true},
        {"X11, a GPU but no GL", false, true, Gl::unavailable, Framebuffer::unusable,
         {S::try_gl, S::try_framebuffer, S::make_software_renderer, S::cpu_scales_to_texture}, true, true},
        {"Xvfb: no GPU", false, false, Gl::on_gpu, Framebuffer::argb8888,
         {S::try_framebuffer, S::cpu_scales_to_framebuffer}, false, true},
        {"no GPU, a framebuffer of other pixels", false, false, Gl::on_gpu, Framebuffer::unusable,
         {S::try_framebuffer, S::make_software_renderer, S::cpu_scales_to_texture}, false, true},
        {"Wayland with a GPU", true, true, Gl::on_gpu, Framebuffer::argb8888, {S::try_gl, S::gpu_scales}, true, false},
        {"Wayland without a GPU: GL on the CPU kept", true, false, Gl::on_cpu, Framebuffer::argb8888,
         {S::try_gl, S::cpu_scales_to_texture}, true, false},
        {"Wayland with no GL at all", true, false, Gl::unavailable, Framebuffer::argb8888,
         {S::try_gl, S::make_software_renderer, S::cpu_scales_to_texture}, true, false},
    };
    for (const auto& d : cases) {
        SCOPED_TRACE(d.what);
        EXPECT_EQ(names(walk(d)), names(d.steps));
        // Both questions are put to facts that no step has answered yet, so gl_window is true even
        // where GL then proves unavailable.
        VideoFacts first;
        first.wayland = d.wayland;
        first.gpu = d.gpu;
        EXPECT_EQ(machine::sdl::wants_gl(first), d.gl_window);
        EXPECT_EQ(machine::sdl::gl_vsync(first), d.vsync);
        const Step path = d.steps.back();
        EXPECT_EQ(machine::sdl::cpu_scales(path), path != S::gpu_scales);
    }
}

}  // namespace
