// The PC keyboard by physical key: key positions (whatever the host layout) to
// the BIOS's keystrokes of a Nordic (Swedish/Finnish) code page 437 layout: the
// key right of P is å, the two right of L are ö and ä.
#pragma once

#include <optional>

#include "machine/common/key_usage.h"
#include "machine/common/keyboard_buffer.h"

namespace machine {

struct Modifiers {
    bool shift = false, ctrl = false, alt = false, altgr = false;
    bool caps_lock = false, num_lock = false;
};

// The keystroke the BIOS stores for a key going down, or nothing (modifier and
// lock keys, dead keys, combinations the BIOS drops).
std::optional<Keystroke> pc_keystroke(KeyUsage key, Modifiers mods);

}  // namespace machine
