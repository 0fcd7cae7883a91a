// A gamepad's buttons as the game's keys, on every PC. The buttons are numbered
// as the Gamepad API's standard mapping numbers them, which the page reads as
// they stand; SDL's game controller names the same buttons.
#pragma once

#include <optional>

#include "machine/common/key_usage.h"

namespace machine {

enum class PadButton : int {
    a = 0,
    y = 3,
    left_shoulder = 4,
    right_shoulder = 5,
    back = 8,
    start = 9,
    dpad_left = 14,
    dpad_right = 15,
};

// The d-pad's left or the left shoulder is the left turn key, the d-pad's right
// or the right shoulder the right turn key (the key right of P), Back is Esc,
// Start or A is Space (which starts, and closes the score screen as any key does).
struct PadKey {
    PadButton button;
    KeyUsage key;
};
inline constexpr PadKey pad_keys[] = {
    {PadButton::dpad_left, KeyUsage::q},          {PadButton::left_shoulder, KeyUsage::q},
    {PadButton::dpad_right, KeyUsage::leftbracket}, {PadButton::right_shoulder, KeyUsage::leftbracket},
    {PadButton::back, KeyUsage::escape},          {PadButton::start, KeyUsage::space},
    {PadButton::a, KeyUsage::space},
};

// On the page's start and play-again screens, Y is its Watch button.
inline constexpr PadButton watch_button = PadButton::y;

// The key a button of the standard mapping is, if it plays.
constexpr std::optional<KeyUsage> key_of_pad(int button)
{
    for (const PadKey& p : pad_keys) {
        if (static_cast<int>(p.button) == button)
            return p.key;
    }
    return std::nullopt;
}

}  // namespace machine
