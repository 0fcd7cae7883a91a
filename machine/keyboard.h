// The DOS console keyboard.
#pragma once

namespace machine {

class Keyboard {
public:
    // Called once a frame by the game loop: -1 (not 1) while a keystroke waits, else 0.
    virtual int kbhit() = 0;

    // Called by the game loop after kbhit: the next code 0..255, no echo (DOS
    // function 07h). An extended key gives 0, then its scan code at the next call.
    virtual int getch() = 0;

protected:
    ~Keyboard() = default;
};

}  // namespace machine
