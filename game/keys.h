// The codes from getch that the game acts on in play, and nothing else does.
#pragma once

#include "graphics/types.h"

namespace game {

inline constexpr i16 slutknapp = 27;      // Esc: the game ends
inline constexpr i16 vansterknapp = 113;  // q: a turn to the left
inline constexpr i16 hogerknapp = 134;    // å (code page 437): a turn to the right

// Whether a code from getch steers (or ends) the game.
constexpr bool steers(int code) { return code == slutknapp || code == vansterknapp || code == hogerknapp; }

}  // namespace game
