// The desktop's comforts beside the core's player keys: Print and Alt+M.
#include "machine/sdl/player_keys.h"

#include <utility>

namespace machine::sdl {

PlayerKeys::PlayerKeys(RealtimePc& pc, std::vector<ExtraKey> extra, Volume& volume,
                       std::function<void(const Picture&)> on_print)
    : keys_(pc, std::move(extra)), volume_(volume), on_print_(std::move(on_print))
{
}

void PlayerKeys::key_down(KeyUsage key, Modifiers mods, bool repeat, const Picture& picture)
{
    if (key == KeyUsage::printscreen) {
        if (!repeat && on_print_)
            on_print_(picture);
        return;
    }
    if (key == KeyUsage::m && (mods.alt || mods.altgr)) {
        if (!repeat)
            volume_.toggle_mute();
        return;
    }
    keys_.key_down(key, mods, repeat);
}

}  // namespace machine::sdl
