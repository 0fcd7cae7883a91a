// The window's picture, drawn by the path chosen for it (drawing_path.h): the
// mode's texture scaled sharp then smooth by the GPU, or the CPU's scaling of
// the staged rows into a texture or straight into the window's framebuffer.
// Display thread only.
#pragma once

#include <SDL.h>

#include <string>

#include "machine/common/picture.h"
#include "machine/sdl/drawing_path.h"
#include "machine/sdl/row_stager.h"

namespace machine::sdl {

class Drawing {
public:
    Drawing() = default;
    ~Drawing();
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    // Takes the steps to a path for `window` (made for GL if wants_gl(facts)),
    // making its renderer; false, with the reason in error, if there is none.
    bool open(SDL_Window* window, VideoFacts facts, std::string& error);

    // Draws the picture (mode 13h through its DAC, or the text screen) and presents it.
    void draw(const Picture& picture);

    // Presents the last picture drawn again (the window was exposed or resized).
    void present();

    const std::string& renderer_name() const { return renderer_name_; }

private:
    bool make_texture(int width, int height);
    void copy_sharp(const SDL_Rect& dst);
    void copy_scaled_by_cpu(const SDL_Rect& dst);
    void draw_into_framebuffer(bool whole);

    SDL_Window* window_ = nullptr;
    Step path_ = Step::make_software_renderer;  // a path once open
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* screen_ = nullptr;  // the mode's own size: 320x200 or 720x400, the other not kept
    int screen_w_ = 0, screen_h_ = 0;
    SDL_Texture* scaled_ = nullptr;  // an integer multiple of it, smoothed to the window
    int scaled_w_ = 0, scaled_h_ = 0;
    SDL_Texture* frame_ = nullptr;  // the CPU's scaled picture, the target's size
    int frame_w_ = 0, frame_h_ = 0;
    SDL_Surface* surface_ = nullptr;  // the framebuffer last drawn into, and its size
    int surface_w_ = 0, surface_h_ = 0;
    RowStager stager_;
    std::string renderer_name_;
};

}  // namespace machine::sdl
