// The player's own keys, which no DOS program could see or tell apart from its
// own, on every host alike: Pause (the BIOS's pause until the next key), and
// extra keys that type exactly what a DOS key types. The host translates its
// events into key usages and hands them here; the game gets what is left.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/common/keymap.h"

namespace machine {

class RealtimePc;

// A key that stands for a DOS key: the game gets `dos`'s keystroke for it.
struct ExtraKey {
    KeyUsage key;
    KeyUsage dos;
    bool operator==(const ExtraKey&) const = default;
};

// The game's own keys, by what they do.
struct DosKey {
    std::string_view action;
    KeyUsage key;
};
inline constexpr std::array<DosKey, 3> dos_keys{{
    {"left", KeyUsage::q},
    {"right", KeyUsage::leftbracket},
    {"end", KeyUsage::escape},
}};

// Shift, Ctrl, Alt, the logo keys and the locks: no keystroke of their own to
// the BIOS, and a lock bound would change what every other key types.
bool modifier_or_lock(KeyUsage key);

// Why `key` cannot be an extra key ("is a modifier or a lock, ...", "is already
// bound to pause"), or nothing when it can.
std::optional<std::string> refusal(KeyUsage key);

class PlayerKeys {
public:
    // What a key going down was.
    struct Press {
        bool taken = false;          // the player's: the game never sees it
        bool pause_changed = false;  // the player's pause began or ended
        std::optional<Keystroke> stroke;  // what the game's buffer got, if anything
    };

    // Extra keys that cannot be bound (refusal()) are left out.
    PlayerKeys(RealtimePc& pc, std::vector<ExtraKey> extra);

    Press key_down(KeyUsage key, Modifiers mods, bool repeat);
    void key_up(KeyUsage key, Modifiers mods);

    // The player's pause begun or ended from elsewhere (a button, a pad's
    // Start): true when it changed.
    bool pause(bool on);
    bool paused() const;

    // The DOS key an extra key stands for; any other key as it is.
    KeyUsage as_dos(KeyUsage key) const;

    const std::vector<ExtraKey>& extra() const { return extra_; }
    void set_extra(std::vector<ExtraKey> extra);

private:
    RealtimePc& pc_;
    std::vector<ExtraKey> extra_;
};

}  // namespace machine
