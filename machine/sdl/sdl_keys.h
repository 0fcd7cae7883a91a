// SDL's keyboard as the PC's: scancodes are key positions, and the modifier
// state is read the way a Nordic keyboard is (right Alt is AltGr).
#pragma once

#include <SDL.h>

#include "machine/common/keymap.h"

namespace machine::sdl {

Modifiers modifiers_from(Uint16 sdl_mod);

// SDL numbers its scancodes by USB HID usage, so this is a plain conversion.
inline KeyUsage usage_of(SDL_Scancode code) { return static_cast<KeyUsage>(code); }

}  // namespace machine::sdl
