// The desktop's gamepads: opened as they are plugged in, their presses as keys.
#include "machine/sdl/gamepads.h"

#include <cstdio>

#include "machine/common/pad_keys.h"
#include "machine/common/realtime_pc.h"

namespace machine::sdl {

namespace {

// SDL's name for a button of the standard mapping; -1 for those no key is.
int standard_button(SDL_GameControllerButton button)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return static_cast<int>(PadButton::a);
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return static_cast<int>(PadButton::left_shoulder);
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return static_cast<int>(PadButton::right_shoulder);
    case SDL_CONTROLLER_BUTTON_BACK: return static_cast<int>(PadButton::back);
    case SDL_CONTROLLER_BUTTON_START: return static_cast<int>(PadButton::start);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return static_cast<int>(PadButton::dpad_left);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return static_cast<int>(PadButton::dpad_right);
    default: return -1;
    }
}

}  // namespace

std::optional<KeyUsage> key_of(SDL_GameControllerButton button) { return key_of_pad(standard_button(button)); }

Gamepads::Gamepads(RealtimePc& pc) : pc_(pc)
{
    ready_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!ready_)
        std::fprintf(stderr, "pengorm: no gamepads (%s); the keyboard plays\n", SDL_GetError());
}

Gamepads::~Gamepads()
{
    open_.clear();
    if (ready_)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::handle(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
            open_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))].reset(c);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        open_.erase(e.cdevice.which);  // its instance id
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
        if (auto key = key_of(static_cast<SDL_GameControllerButton>(e.cbutton.button))) {
            // A press and a release: a held button does not repeat, and no modifier or lock applies.
            pc_.key_down(*key, Modifiers{});
            pc_.key_up(*key, Modifiers{});
        }
        return true;
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERDEVICEREMAPPED:
        return true;
    default:
        return false;
    }
}

}  // namespace machine::sdl
