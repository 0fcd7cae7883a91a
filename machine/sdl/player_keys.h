// The player's own keys on the desktop: the core's Pause and extra keys, and
// the desktop's comforts beside them, Print (a picture saved) and Alt+M (the
// sound muted). Lives on the display thread.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "machine/common/picture.h"
#include "machine/common/player_keys.h"

namespace machine::sdl {

using machine::ExtraKey;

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

    // A key going down, into the game unless it is the player's. `picture` is
    // what the window shows now, for Print.
    void key_down(KeyUsage key, Modifiers mods, bool repeat, const Picture& picture);
    void key_up(KeyUsage key, Modifiers mods) { keys_.key_up(key, mods); }

    // Ends the player's pause if it holds: true when it did (a pad's press that
    // ends it goes no further, as a key that does).
    bool end_pause() { return keys_.pause(false); }

    // What the title adds: "paused", "muted".
    Marks marks() const { return {keys_.paused(), volume_.muted()}; }

private:
    machine::PlayerKeys keys_;
    Volume& volume_;
    std::function<void(const Picture&)> on_print_;
};

}  // namespace machine::sdl
