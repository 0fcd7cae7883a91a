#include "machine/sdl/key_names.h"

#include <SDL.h>

namespace machine::sdl {

namespace {

// What the layout has at that place: "[" on a US keyboard, "ü" on a German one,
// "å" on a Nordic one (SDL names a letter as its capital, the others as typed).
std::string key_name(SDL_Scancode place)
{
    const SDL_Keycode key = SDL_GetKeyFromScancode(place);
    if (key == SDLK_UNKNOWN)
        return "";
    const char* name = SDL_GetKeyName(key);
    return name ? name : "";
}

}  // namespace

std::string title_naming(const std::string& at_q, const std::string& right_of_p)
{
    std::string title = "Snake \xE2\x80\x94 ";
    title += at_q.empty() ? "the key at Q" : at_q == "Q" ? "Q" : at_q + " (at Q)";
    title += " turns left, ";
    title += right_of_p.empty() ? "the key right of P" : right_of_p + " (right of P)";
    title += " turns right, Esc ends";
    return title;
}

std::string window_title()
{
    return title_naming(key_name(SDL_SCANCODE_Q), key_name(SDL_SCANCODE_LEFTBRACKET));
}

}  // namespace machine::sdl
