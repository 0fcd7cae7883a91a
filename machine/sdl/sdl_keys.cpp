// The SDL modifier state as the PC's.
#include "machine/sdl/sdl_keys.h"

namespace machine::sdl {

// usage_of() casts a scancode with no table, so the two numberings must agree; these samples from
// across the range stop the build if they do not.
static_assert(static_cast<int>(KeyUsage::q) == SDL_SCANCODE_Q);
static_assert(static_cast<int>(KeyUsage::leftbracket) == SDL_SCANCODE_LEFTBRACKET);
static_assert(static_cast<int>(KeyUsage::kp_0) == SDL_SCANCODE_KP_0);
static_assert(static_cast<int>(KeyUsage::pause) == SDL_SCANCODE_PAUSE);
static_assert(static_cast<int>(KeyUsage::rgui) == SDL_SCANCODE_RGUI);

Modifiers modifiers_from(Uint16 sdl_mod)
{
    Modifiers m;
    m.shift = (sdl_mod & KMOD_SHIFT) != 0;
    m.ctrl = (sdl_mod & KMOD_CTRL) != 0;
    // Left Alt only: KMOD_ALT would take in the right one too, and AltGr would then also count as
    // Alt.
    m.alt = (sdl_mod & KMOD_LALT) != 0;
    m.altgr = (sdl_mod & (KMOD_RALT | KMOD_MODE)) != 0;
    m.caps_lock = (sdl_mod & KMOD_CAPS) != 0;
    m.num_lock = (sdl_mod & KMOD_NUM) != 0;
    return m;
}

}  // namespace machine::sdl
