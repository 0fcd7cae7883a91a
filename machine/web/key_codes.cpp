// The UI Events names of key positions, sorted for a binary search, with their
// USB HID usages. Keys the PC keyboard lacks (media, browser, IME keys) are not here.
#include "machine/web/key_codes.h"

#include <algorithm>
#include <array>

namespace machine::web {

namespace {

// Turns a browser's key code string into the usage the rest of the web PC works with, or into
// nothing when the string has no row here. The rows are fixed at compile time and their order is
// checked there, so a lookup needs no setup, allocates nothing and changes no shared state. One
// comparison, by name alone, serves both that check and the search, so the two cannot disagree
// about the order.
struct Code {
    // In the table this views a string literal; in a search it views the caller's text, which need
    // only last for the call.
    std::string_view name;
    KeyUsage usage;
};

// The order is by character, not by number: F1, F10 to F13, then F2. A new row goes where its name
// sorts, so F14 would stand between F13 and F2.
constexpr auto codes = std::to_array<Code>({
    {"AltLeft", KeyUsage::lalt},
    {"AltRight", KeyUsage::ralt},
    {"ArrowDown", KeyUsage::down},
    {"ArrowLeft", KeyUsage::left},
    {"ArrowRight", KeyUsage::right},
    {"ArrowUp", KeyUsage::up},
    {"Backquote", KeyUsage::grave},
    {"Backslash", KeyUsage::backslash},
    {"Backspace", KeyUsage::backspace},
    {"BracketLeft", KeyUsage::leftbracket},
    {"BracketRight", KeyUsage::rightbracket},
    {"CapsLock", KeyUsage::capslock},
    {"Comma", KeyUsage::comma},
    {"ControlLeft", KeyUsage::lctrl},
    {"ControlRight", KeyUsage::rctrl},
    {"Delete", KeyUsage::delete_key},
    {"Digit0", KeyUsage::d0},
    {"Digit1", KeyUsage::d1},
    {"Digit2", KeyUsage::d2},
    {"Digit3", KeyUsage::d3},
    {"Digit4", KeyUsage::d4},
    {"Digit5", KeyUsage::d5},
    {"Digit6", KeyUsage::d6},
    {"Digit7", KeyUsage::d7},
    {"Digit8", KeyUsage::d8},
    {"Digit9", KeyUsage::d9},
    {"End", KeyUsage::end},
    {"Enter", KeyUsage::return_key},
    {"Equal", KeyUsage::equals},
    {"Escape", KeyUsage::escape},
    {"F1", KeyUsage::f1},
    {"F10", KeyUsage::f10},
    {"F11", KeyUsage::f11},
    {"F12", KeyUsage::f12},
    {"F13", KeyUsage::f13},
    {"F2", KeyUsage::f2},
    {"F3", KeyUsage::f3},
    {"F4", KeyUsage::f4},
    {"F5", KeyUsage::f5},
    {"F6", KeyUsage::f6},
    {"F7", KeyUsage::f7},
    {"F8", KeyUsage::f8},
    {"F9", KeyUsage::f9},
    {"Home", KeyUsage::home},
    {"Insert", KeyUsage::insert},
    {"IntlBackslash", KeyUsage::nonusbackslash},
    {"KeyA", KeyUsage::a},
    {"KeyB", KeyUsage::b},
    {"KeyC", KeyUsage::c},
    {"KeyD", KeyUsage::d},
    {"KeyE", KeyUsage::e},
    {"KeyF", KeyUsage::f},
    {"KeyG", KeyUsage::g},
    {"KeyH", KeyUsage::h},
    {"KeyI", KeyUsage::i},
    {"KeyJ", KeyUsage::j},
    {"KeyK", KeyUsage::k},
    {"KeyL", KeyUsage::l},
    {"KeyM", KeyUsage::m},
    {"KeyN", KeyUsage::n},
    {"KeyO", KeyUsage::o},
    {"KeyP", KeyUsage::p},
    {"KeyQ", KeyUsage::q},
    {"KeyR", KeyUsage::r},
    {"KeyS", KeyUsage::s},
    {"KeyT", KeyUsage::t},
    {"KeyU", KeyUsage::u},
    {"KeyV", KeyUsage::v},
    {"KeyW", KeyUsage::w},
    {"KeyX", KeyUsage::x},
    {"KeyY", KeyUsage::y},
    {"KeyZ", KeyUsage::z},
    {"MetaLeft", KeyUsage::lgui},
    {"MetaRight", KeyUsage::rgui},
    {"Minus", KeyUsage::minus},
    {"NumLock", KeyUsage::numlockclear},
    {"Numpad0", KeyUsage::kp_0},
    {"Numpad1", KeyUsage::kp_1},
    {"Numpad2", KeyUsage::kp_2},
    {"Numpad3", KeyUsage::kp_3},
    {"Numpad4", KeyUsage::kp_4},
    {"Numpad5", KeyUsage::kp_5},
    {"Numpad6", KeyUsage::kp_6},
    {"Numpad7", KeyUsage::kp_7},
    {"Numpad8", KeyUsage::kp_8},
    {"Numpad9", KeyUsage::kp_9},
    {"NumpadAdd", KeyUsage::kp_plus},
    {"NumpadDecimal", KeyUsage::kp_period},
    {"NumpadDivide", KeyUsage::kp_divide},
    {"NumpadEnter", KeyUsage::kp_enter},
    {"NumpadMultiply", KeyUsage::kp_multiply},
    {"NumpadSubtract", KeyUsage::kp_minus},
    {"PageDown", KeyUsage::pagedown},
    {"PageUp", KeyUsage::pageup},
    {"Pause", KeyUsage::pause},
    {"Period", KeyUsage::period},
    {"PrintScreen", KeyUsage::printscreen},
    {"Quote", KeyUsage::apostrophe},
    {"ScrollLock", KeyUsage::scrolllock},
    {"Semicolon", KeyUsage::semicolon},
    {"ShiftLeft", KeyUsage::lshift},
    {"ShiftRight", KeyUsage::rshift},
    {"Slash", KeyUsage::slash},
    {"Space", KeyUsage::space},
    {"Tab", KeyUsage::tab},
});

// Emscripten's libc++ has no ranges algorithms yet.
constexpr bool by_name(const Code& a, const Code& b) { return a.name < b.name; }
// A misplaced row stops the build here, where the search would otherwise miss names. Equal
// neighbours still pass, and the search would then find only the first of them.
static_assert(std::is_sorted(codes.begin(), codes.end(), by_name));

}  // namespace

std::optional<KeyUsage> usage_of(std::string_view code)
{
    // The usage in the probe is a filler that the comparison never reads.
    auto it = std::lower_bound(codes.begin(), codes.end(), Code{code, KeyUsage::a}, by_name);
    // The search gives the first name not less than the code, which need not be equal: "F14" lands
    // on F2 and is refused by the second test. A code past "Tab" gives the end, which must be
    // ruled out before it is dereferenced.
    if (it == codes.end() || it->name != code)
        return std::nullopt;
    return it->usage;
}

}  // namespace machine::web
