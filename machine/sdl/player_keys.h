// The player's own keys on the desktop, none of which a DOS program could see
// or tell apart from its own: Pause (the BIOS's pause until the next key),
// Print (a picture saved), Alt+M (the sound muted), and extra keys that type
// exactly what a DOS key types. Lives on the display thread.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "machine/common/key_usage.h"
#include "machine/common/picture.h"

namespace machine {
class RealtimePc;
}

namespace machine::sdl {

// A key that stands for a DOS key: the game gets `dos`'s keystroke for it.
struct ExtraKey {
    KeyUsage key;
    KeyUsage dos;
};

// Shift, Ctrl, Alt, the logo keys and the locks: no key of their own to the BIOS.
bool modifier_or_lock(KeyUsage key);

// The key SDL names so (SDL_GetScancodeFromName: by position, any case), or nothing.
std::optional<KeyUsage> key_named(const std::string& name);

// The speaker's loudness: 0..100 and a mute, read by the sound card's thread.
class Volume {
public:
    explicit Volume(int level = 100) : level_(level < 0 ? 0 : level > 100 ? 100 : level) {}
    int gain() const { return muted_.load() ? 0 : level_; }  // 0..100
    bool muted() const { return muted_.load(); }
    void toggle_mute() { muted_ = !muted_.load(); }

private:
    int level_;
    std::atomic<bool> muted_{false};
};

class PlayerKeys {
public:
    struct Marks {
        bool paused = false, muted = false;
    };

    PlayerKeys(RealtimePc& pc, std::vector<ExtraKey> extra, Volume& volume,
               std::function<void(const Picture&)> on_print);

    // A key going down: true when it is the player's (the game never sees it).
    // `picture` is what the window shows now, for Print.
    bool key_down(KeyUsage key, bool alt, bool repeat, const Picture& picture);

    // Ends the player's pause if it holds: true when it did (a pad's press that
    // ends it goes no further, as a key that does).
    bool end_pause();

    // The DOS key an extra key stands for; any other key as it is.
    KeyUsage as_dos(KeyUsage key) const;

    // What the title adds: "paused", "muted".
    Marks marks() const { return {paused_, volume_.muted()}; }

private:
    RealtimePc& pc_;
    std::vector<ExtraKey> extra_;
    Volume& volume_;
    std::function<void(const Picture&)> on_print_;
    bool paused_ = false;
};

}  // namespace machine::sdl
