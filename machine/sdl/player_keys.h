// The player's own keys on the desktop: the core's Pause, extra keys and
// comfort keys, and what the desktop does for the comforts: a picture saved,
// the sound muted. Lives on the display thread.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "machine/common/picture.h"
#include "machine/common/player_keys.h"

namespace machine::sdl {

using machine::ComfortKeys;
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

    PlayerKeys(RealtimePc& pc, std::vector<ExtraKey> extra, ComfortKeys comforts, Volume& volume,
               std::function<void(const Picture&)> on_print);

    // A key going down, into the game unless it is the player's; a mute is
    // done here. Comfort::picture: the window is to hand print() its picture.
    Comfort key_down(KeyUsage key, Modifiers mods, bool repeat);
    void print(const Picture& picture);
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
