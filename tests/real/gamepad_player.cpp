// The desktop game with a virtual gamepad plugged in (SDL's virtual joystick, a
// controller to SDL's GameController), for tests/real/test_gamepad.py. It plays as
// pengorm does, from the current directory's data, while standard input says
// what the pad does, one line at a time, each answered on standard error once done:
//   open          waits until the window's side has the pad open      -> "open"
//   press BUTTON  presses and releases a button (SDL's name: dpleft,
//                 rightshoulder, back, start, a, ...), each seen by SDL -> "pressed BUTTON"
//   replug        pulls the pad out and plugs a new one in             -> "replugged"
// and at the end, what closed the score screen: "closed by a key" or "closed by the time".
// With PENGORM_FRAME_LOG it writes the frame log, as pengorm does.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "app/end_wait.h"
#include "game/game.h"
#include "machine/sdl/sdl_pc.h"

namespace {

class VirtualPad {
public:
    VirtualPad()
    {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index < 0 || !(joystick_ = SDL_JoystickOpen(index)))
            fail("cannot attach a virtual gamepad");
        id_ = SDL_JoystickInstanceID(joystick_);
    }
    ~VirtualPad()
    {
        SDL_JoystickClose(joystick_);
        SDL_JoystickDetachVirtual(index_of());
    }

    // Until the window's side has opened it as a controller (this side holds only the joystick).
    void wait_open() const
    {
        while (!SDL_GameControllerFromInstanceID(id_))
            SDL_Delay(1);
    }

    // The virtual pad's buttons are the controller's, in SDL's order; each state
    // is held until SDL's event pump (the window's thread) has taken it.
    void press(SDL_GameControllerButton button) const
    {
        for (Uint8 state : {Uint8{1}, Uint8{0}}) {
            SDL_JoystickSetVirtualButton(joystick_, button, state);
            while (SDL_JoystickGetButton(joystick_, button) != state)
                SDL_Delay(1);
        }
    }

    static void fail(const char* what)
    {
        std::fprintf(stderr, "gamepad-player: %s: %s\n", what, SDL_GetError());
        std::_Exit(3);
    }

private:
    int index_of() const
    {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id_)
                return i;
        return -1;
    }

    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID id_ = -1;
};

void answer(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void follow_commands(std::unique_ptr<VirtualPad>& pad)
{
    std::string command;
    while (std::cin >> command) {
        if (command == "open") {
            pad->wait_open();
            answer("open");
        } else if (command == "press") {
            std::string name;
            std::cin >> name;
            const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
            if (button == SDL_CONTROLLER_BUTTON_INVALID)
                VirtualPad::fail(("no button " + name).c_str());
            pad->press(button);
            answer("pressed " + name);
        } else if (command == "replug") {
            pad.reset();
            pad = std::make_unique<VirtualPad>();
            answer("replugged");
        }
    }
}

}  // namespace

int main()
{
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        VirtualPad::fail("no joysticks");
    auto pad = std::make_unique<VirtualPad>();
    machine::sdl::SdlPc::Options options;
    options.command_line = "$ gamepad-player";
    options.data_dir = ".";
    options.audio = false;
    if (const char* log = std::getenv("PENGORM_FRAME_LOG"))
        options.frame_log = log;
    try {
        machine::sdl::SdlPc pc(options);
        std::thread(follow_commands, std::ref(pad)).detach();
        game::run(pc);
        app::end_wait(pc);  // pengorm's own (a pad's Start is a key)
        answer(pc.kbhit() ? "closed by a key" : "closed by the time");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gamepad-player: %s\n", e.what());
        std::fflush(stdout);
        std::_Exit(1);
    }
    std::fflush(stdout);
    std::_Exit(0);  // the command thread may still be reading
}
