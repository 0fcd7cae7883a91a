// Keys by name: as the settings name them on every host, SDL's scancode names
// ("Left", "D", "Keypad 4", "Left Shift"), any case; and by the browser's
// KeyboardEvent.code, the name of a key's position ("ArrowLeft", "KeyD").
#pragma once

#include <optional>
#include <string_view>

#include "machine/common/key_usage.h"

namespace machine {

struct KeyName {
    KeyUsage key;
    std::string_view name;  // SDL's; empty for a key SDL does not name
    std::string_view code;  // KeyboardEvent.code's (NUL-terminated); empty for none
};

// The key of that name, or nothing.
std::optional<KeyUsage> key_named(std::string_view name);

// The key's name; empty for a key without one.
std::string_view key_name(KeyUsage key);

// The key at a KeyboardEvent.code, exactly as the browser spells it, or nothing.
std::optional<KeyUsage> key_at_code(std::string_view code);

// The KeyboardEvent.code of a key's position, or empty.
std::string_view code_of(KeyUsage key);

}  // namespace machine
