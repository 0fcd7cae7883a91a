// The PC keyboard by physical key: SDL scancodes (positions, whatever the host
// layout) to the BIOS's keystrokes of a Nordic (Swedish/Finnish) code page 437
// layout: the key right of P is å, the two right of L are ö and ä.
#pragma once

#include <SDL.h>

#include <optional>

#include "machine/keyboard.h"

namespace machine::sdl {

struct Modifiers {
    bool shift = false, ctrl = false, alt = false, altgr = false;
    bool caps_lock = false, num_lock = false;
};

// SDL's modifier state as the PC's: right Alt is AltGr, as on a Nordic keyboard.
Modifiers modifiers_from(Uint16 sdl_mod);

// The keystroke the BIOS stores for a key going down, or nothing (modifier and
// lock keys, dead keys, combinations the BIOS drops).
std::optional<Keystroke> pc_keystroke(SDL_Scancode key, Modifiers mods);

}  // namespace machine::sdl
