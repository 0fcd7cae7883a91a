// The player's own keys, which no DOS program could see or tell apart from its
// own, on every host alike: Pause (the BIOS's pause until the next key), the
// comforts' keys (a picture saved, the sound muted), which never reach the
// game, and extra keys that type exactly what a DOS key types. The host
// translates its events into key usages and hands them here, and does what a
// comfort key asks; the game gets what is left.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// What a comfort key asks of the host.
enum class Comfort { none, picture, mute };

// The comforts' keys beyond their own: Print and Ctrl+F5 (the PC emulators'
// choice, which desktops leave to programs) save a picture, Alt+M mutes.
struct ComfortKeys {
    std::vector<KeyUsage> picture;
    std::vector<KeyUsage> mute;
};

// Why `key` cannot be a comfort key (refusal(), or a key the game steers by in
// any of its BIOS codes, plain, with Shift, Ctrl or Alt: F12's extended code
// reads as å, a right turn), or nothing when it can. `steers`: the game's rule.
std::optional<std::string> comfort_refusal(KeyUsage key, bool (*steers)(int code));

class PlayerKeys {
public:
    // What a key going down was.
    struct Press {
        bool taken = false;               // the player's: the game never sees it
        bool pause_changed = false;       // the player's pause began or ended
        Comfort comfort = Comfort::none;  // what the host is to do (a repeat asks nothing)
        std::optional<Keystroke> stroke;  // what the game's buffer got, if anything
    };

    // Extra keys that cannot be bound (refusal()) are left out.
    PlayerKeys(RealtimePc& pc, std::vector<ExtraKey> extra, ComfortKeys comforts = {});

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
    void set_comforts(ComfortKeys comforts) { comforts_ = std::move(comforts); }

    // What a key going down with these modifiers asks, if it is a comfort key.
    Comfort comfort_of(KeyUsage key, Modifiers mods) const;

private:
    RealtimePc& pc_;
    std::vector<ExtraKey> extra_;
    ComfortKeys comforts_;
};

}  // namespace machine
