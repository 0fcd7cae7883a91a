// The desktop's comforts behind the core's player keys: the picture and the mute.
#include "machine/sdl/player_keys.h"

#include <utility>

namespace machine::sdl {

PlayerKeys::PlayerKeys(RealtimePc& pc, std::vector<ExtraKey> extra, ComfortKeys comforts, Volume& volume,
                       std::function<void(const Picture&)> on_print)
    : keys_(pc, std::move(extra), std::move(comforts)), volume_(volume), on_print_(std::move(on_print))
{
}

Comfort PlayerKeys::key_down(KeyUsage key, Modifiers mods, bool repeat)
{
    const Comfort comfort = keys_.key_down(key, mods, repeat).comfort;
    if (comfort == Comfort::mute)
        volume_.toggle_mute();
    return comfort;
}

void PlayerKeys::print(const Picture& picture)
{
    if (on_print_)
        on_print_(picture);
}

}  // namespace machine::sdl
