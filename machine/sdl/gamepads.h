// Gamepads on the desktop, through SDL's GameController and the mapping database
// that SDL carries (plus any SDL_GAMECONTROLLERCONFIG): each button that plays is
// one press of the key the keyboard would give, into the same keyboard buffer.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <optional>

#include "machine/common/key_usage.h"

namespace machine {
class RealtimePc;
}

namespace machine::sdl {

// The key a controller button is, by the pads' one table (machine/common/pad_keys.h).
std::optional<KeyUsage> key_of(SDL_GameControllerButton button);

class Gamepads {
public:
    // The display thread: opens SDL's game controller subsystem; pads come and go with their events.
    explicit Gamepads(RealtimePc& pc);
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // A pad plugged in or pulled out, or a button pressed: true if the event was a pad's.
    bool handle(const SDL_Event& e);

    bool any_open() const { return !open_.empty(); }

private:
    struct Close {
        void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
    };

    RealtimePc& pc_;
    bool ready_ = false;
    std::map<SDL_JoystickID, std::unique_ptr<SDL_GameController, Close>> open_;
};

}  // namespace machine::sdl
