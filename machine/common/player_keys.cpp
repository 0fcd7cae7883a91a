// The player's keys: Pause and the extra keys, the same on every host.
#include "machine/common/player_keys.h"

#include <algorithm>
#include <utility>

#include "machine/common/realtime_pc.h"

namespace machine {

// Sorts each key going down into a comfort key for the host, the player's pause, or a keystroke
// for the game. key_down tests in that order, and a key that gets past both goes to RealtimePc,
// after as_dos has swapped an extra key for its DOS key. The pause itself is kept in RealtimePc,
// so paused() asks there. set_extra filters its list through refusal(), while comfort keys are
// stored as given.
bool modifier_or_lock(KeyUsage key)
{
    // Relies on KeyUsage numbering the modifiers in one run from lctrl to rgui.
    return (key >= KeyUsage::lctrl && key <= KeyUsage::rgui) || key == KeyUsage::capslock ||
           key == KeyUsage::numlockclear || key == KeyUsage::scrolllock;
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

std::optional<std::string> comfort_refusal(KeyUsage key, bool (*steers)(int code))
{
    if (auto why = refusal(key))
        return why;
    Modifiers shift, ctrl, alt;
    shift.shift = true;
    ctrl.ctrl = true;
    alt.alt = true;
    // Modifiers are tried one at a time, not combined. Plain F12 is 0, 0x86, so steers gets 134,
    // the same number as å.
    for (const Modifiers& mods : {Modifiers{}, shift, ctrl, alt})
        if (const auto stroke = pc_keystroke(key, mods);
            stroke && steers(stroke->ascii != 0 ? stroke->ascii : stroke->scan))
            return "steers the game (a DOS PC typed a turn or Esc with it), so it cannot be a comfort key";
    return std::nullopt;
}

PlayerKeys::PlayerKeys(RealtimePc& pc, std::vector<ExtraKey> extra, ComfortKeys comforts)
    : pc_(pc), comforts_(std::move(comforts))
{
    set_extra(std::move(extra));
}

Comfort PlayerKeys::comfort_of(KeyUsage key, Modifiers mods) const
{
    auto bound = [key](const std::vector<KeyUsage>& keys) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    // Picture is tested before mute, so a key bound to both saves a picture.
    if (key == KeyUsage::printscreen || (key == KeyUsage::f5 && mods.ctrl) || bound(comforts_.picture))
        return Comfort::picture;
    if ((key == KeyUsage::m && (mods.alt || mods.altgr)) || bound(comforts_.mute))
        return Comfort::mute;
    return Comfort::none;
}

void PlayerKeys::set_extra(std::vector<ExtraKey> extra)
{
    // Only the extra key is tested here; its dos side is taken as given.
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
    if (const Comfort comfort = comfort_of(key, mods); comfort != Comfort::none) {
        press.taken = true;  // never the game's, paused or not
        // A held comfort key asks once, but its repeats are still kept from the game.
        if (!repeat)
            press.comfort = comfort;
        return press;
    }
    if (paused()) {
        if (modifier_or_lock(key))
            return press;  // a BIOS's pause waits on past them
        press.taken = true;
        // Ignoring repeats keeps a held Pause key from ending the pause it has just begun.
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

// Translated as on the way down, so that the release names the key whose repeat was started.
void PlayerKeys::key_up(KeyUsage key, Modifiers mods) { pc_.key_up(as_dos(key), mods); }

KeyUsage PlayerKeys::as_dos(KeyUsage key) const
{
    const auto it = std::find_if(extra_.begin(), extra_.end(), [key](const ExtraKey& e) { return e.key == key; });
    return it == extra_.end() ? key : it->dos;
}

}  // namespace machine
