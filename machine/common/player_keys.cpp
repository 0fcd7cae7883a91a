// The player's keys: Pause and the extra keys, the same on every host.
#include "machine/common/player_keys.h"

#include <algorithm>
#include <utility>

#include "machine/common/realtime_pc.h"

namespace machine {

bool modifier_or_lock(KeyUsage key)
{
    return (key >= KeyUsage::lctrl && key <= KeyUsage::rgui) || key == KeyUsage::capslock
           || key == KeyUsage::numlockclear || key == KeyUsage::scrolllock;
}

std::optional<std::string> refusal(KeyUsage key)
{
    if (modifier_or_lock(key))
        return "is a modifier or a lock, which types nothing of its own";
    for (const DosKey& d : dos_keys)
        if (d.key == key)
            return "is already bound to " + std::string(d.action);
    if (key == KeyUsage::pause)
        return "is already bound to pause";
    if (key == KeyUsage::printscreen)
        return "is already bound to the screenshot";
    return std::nullopt;
}

PlayerKeys::PlayerKeys(RealtimePc& pc, std::vector<ExtraKey> extra) : pc_(pc) { set_extra(std::move(extra)); }

void PlayerKeys::set_extra(std::vector<ExtraKey> extra)
{
    std::erase_if(extra, [](const ExtraKey& e) { return refusal(e.key).has_value(); });
    extra_ = std::move(extra);
}

bool PlayerKeys::paused() const { return pc_.suspended(RealtimePc::Pause::by_player); }

bool PlayerKeys::pause(bool on)
{
    if (on == paused())
        return false;
    if (on) {
        pc_.release_keys();  // a key held into the pause does not repeat through it
        pc_.suspend(RealtimePc::Pause::by_player);
    } else {
        pc_.resume(RealtimePc::Pause::by_player);
    }
    return true;
}

PlayerKeys::Press PlayerKeys::key_down(KeyUsage key, Modifiers mods, bool repeat)
{
    Press press;
    if (paused()) {
        if (modifier_or_lock(key))
            return press;  // a BIOS's pause waits on past them
        press.taken = true;
        if (!repeat)
            press.pause_changed = pause(false);  // the key that ends the pause is not passed on, as the BIOS kept it
        return press;
    }
    if (key == KeyUsage::pause) {
        press.taken = true;
        if (!repeat)
            press.pause_changed = pause(true);
        return press;
    }
    press.stroke = pc_.key_down(as_dos(key), mods, repeat);
    return press;
}

void PlayerKeys::key_up(KeyUsage key, Modifiers mods) { pc_.key_up(as_dos(key), mods); }

KeyUsage PlayerKeys::as_dos(KeyUsage key) const
{
    const auto it = std::find_if(extra_.begin(), extra_.end(), [key](const ExtraKey& e) { return e.key == key; });
    return it == extra_.end() ? key : it->dos;
}

}  // namespace machine
