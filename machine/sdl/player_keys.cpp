// The player's keys: Pause, Print, Alt+M and the extra keys.
#include "machine/sdl/player_keys.h"

#include <SDL.h>

#include <utility>

#include "machine/common/realtime_pc.h"

namespace machine::sdl {

bool modifier_or_lock(KeyUsage key)
{
    const int k = static_cast<int>(key);
    return (k >= static_cast<int>(KeyUsage::lctrl) && k <= static_cast<int>(KeyUsage::rgui)) || k == SDL_SCANCODE_CAPSLOCK
           || k == SDL_SCANCODE_NUMLOCKCLEAR || k == SDL_SCANCODE_SCROLLLOCK;
}

std::optional<KeyUsage> key_named(const std::string& name)
{
    const SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
    if (code == SDL_SCANCODE_UNKNOWN)
        return std::nullopt;
    return static_cast<KeyUsage>(code);
}

PlayerKeys::PlayerKeys(RealtimePc& pc, std::vector<ExtraKey> extra, Volume& volume,
                       std::function<void(const Picture&)> on_print)
    : pc_(pc), extra_(std::move(extra)), volume_(volume), on_print_(std::move(on_print))
{
}

bool PlayerKeys::key_down(KeyUsage key, bool alt, bool repeat, const Picture& picture)
{
    if (key == KeyUsage::printscreen) {
        if (!repeat && on_print_)
            on_print_(picture);
        return true;
    }
    if (key == static_cast<KeyUsage>(SDL_SCANCODE_M) && alt) {
        if (!repeat)
            volume_.toggle_mute();
        return true;
    }
    if (paused_) {
        if (modifier_or_lock(key))
            return false;  // a BIOS's pause waits on past them
        if (!repeat)
            end_pause();  // the key that ends the pause is not passed on, as the BIOS kept it
        return true;
    }
    if (key == KeyUsage::pause) {
        if (!repeat) {
            paused_ = true;
            pc_.release_keys();  // a key held into the pause does not repeat through it
            pc_.suspend(RealtimePc::Pause::by_player);
        }
        return true;
    }
    return false;
}

bool PlayerKeys::end_pause()
{
    if (!paused_)
        return false;
    paused_ = false;
    pc_.resume(RealtimePc::Pause::by_player);
    return true;
}

KeyUsage PlayerKeys::as_dos(KeyUsage key) const
{
    for (const ExtraKey& e : extra_)
        if (e.key == key)
            return e.dos;
    return key;
}

}  // namespace machine::sdl
