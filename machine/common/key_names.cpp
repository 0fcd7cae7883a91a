// The PC keyboard's keys by name: as the settings name them, SDL's scancode
// names (SDL_GetScancodeName; tests/real/test_sdl_parts.cpp checks each against
// SDL itself), and as a browser's KeyboardEvent.code names their positions.
// Keys the PC keyboard lacks (media, browser, IME keys) are not here.
#include "machine/common/key_names.h"

#include <algorithm>
#include <array>

namespace machine {

namespace {

// Translates between KeyUsage values and two sets of spellings, the settings' key names and the
// browser's position codes, in both directions. One constant table holds a row per key, and the
// four public lookups each pass their own test to a shared linear search that returns the first
// matching row. Nothing is modified after compilation, so the lookups need no set-up and no order
// of calls. An empty string in a row means the key has no spelling of that kind. Keys, non-empty
// names (whatever their case) and non-empty codes must stay unique, since a later duplicate would
// never be found.
constexpr auto names = std::to_array<KeyName>({
    {KeyUsage::a, "A", "KeyA"},
    {KeyUsage::b, "B", "KeyB"},
    {KeyUsage::c, "C", "KeyC"},
    {KeyUsage::d, "D", "KeyD"},
    {KeyUsage::e, "E", "KeyE"},
    {KeyUsage::f, "F", "KeyF"},
    {KeyUsage::g, "G", "KeyG"},
    {KeyUsage::h, "H", "KeyH"},
    {KeyUsage::i, "I", "KeyI"},
    {KeyUsage::j, "J", "KeyJ"},
    {KeyUsage::k, "K", "KeyK"},
    {KeyUsage::l, "L", "KeyL"},
    {KeyUsage::m, "M", "KeyM"},
    {KeyUsage::n, "N", "KeyN"},
    {KeyUsage::o, "O", "KeyO"},
    {KeyUsage::p, "P", "KeyP"},
    {KeyUsage::q, "Q", "KeyQ"},
    {KeyUsage::r, "R", "KeyR"},
    {KeyUsage::s, "S", "KeyS"},
    {KeyUsage::t, "T", "KeyT"},
    {KeyUsage::u, "U", "KeyU"},
    {KeyUsage::v, "V", "KeyV"},
    {KeyUsage::w, "W", "KeyW"},
    {KeyUsage::x, "X", "KeyX"},
    {KeyUsage::y, "Y", "KeyY"},
    {KeyUsage::z, "Z", "KeyZ"},
    {KeyUsage::d1, "1", "Digit1"},
    {KeyUsage::d2, "2", "Digit2"},
    {KeyUsage::d3, "3", "Digit3"},
    {KeyUsage::d4, "4", "Digit4"},
    {KeyUsage::d5, "5", "Digit5"},
    {KeyUsage::d6, "6", "Digit6"},
    {KeyUsage::d7, "7", "Digit7"},
    {KeyUsage::d8, "8", "Digit8"},
    {KeyUsage::d9, "9", "Digit9"},
    {KeyUsage::d0, "0", "Digit0"},
    {KeyUsage::return_key, "Return", "Enter"},
    {KeyUsage::escape, "Escape", "Escape"},
    {KeyUsage::backspace, "Backspace", "Backspace"},
    {KeyUsage::tab, "Tab", "Tab"},
    {KeyUsage::space, "Space", "Space"},
    {KeyUsage::minus, "-", "Minus"},
    {KeyUsage::equals, "=", "Equal"},
    {KeyUsage::leftbracket, "[", "BracketLeft"},
    {KeyUsage::rightbracket, "]", "BracketRight"},
    {KeyUsage::backslash, "\\", "Backslash"},
    {KeyUsage::nonushash, "#", ""},
    {KeyUsage::semicolon, ";", "Semicolon"},
    {KeyUsage::apostrophe, "'", "Quote"},
    {KeyUsage::grave, "`", "Backquote"},
    {KeyUsage::comma, ",", "Comma"},
    {KeyUsage::period, ".", "Period"},
    {KeyUsage::slash, "/", "Slash"},
    {KeyUsage::capslock, "CapsLock", "CapsLock"},
    {KeyUsage::f1, "F1", "F1"},
    {KeyUsage::f2, "F2", "F2"},
    {KeyUsage::f3, "F3", "F3"},
    {KeyUsage::f4, "F4", "F4"},
    {KeyUsage::f5, "F5", "F5"},
    {KeyUsage::f6, "F6", "F6"},
    {KeyUsage::f7, "F7", "F7"},
    {KeyUsage::f8, "F8", "F8"},
    {KeyUsage::f9, "F9", "F9"},
    {KeyUsage::f10, "F10", "F10"},
    {KeyUsage::f11, "F11", "F11"},
    {KeyUsage::f12, "F12", "F12"},
    {KeyUsage::printscreen, "PrintScreen", "PrintScreen"},
    {KeyUsage::scrolllock, "ScrollLock", "ScrollLock"},
    {KeyUsage::pause, "Pause", "Pause"},
    {KeyUsage::insert, "Insert", "Insert"},
    {KeyUsage::home, "Home", "Home"},
    {KeyUsage::pageup, "PageUp", "PageUp"},
    {KeyUsage::delete_key, "Delete", "Delete"},
    {KeyUsage::end, "End", "End"},
    {KeyUsage::pagedown, "PageDown", "PageDown"},
    {KeyUsage::right, "Right", "ArrowRight"},
    {KeyUsage::left, "Left", "ArrowLeft"},
    {KeyUsage::down, "Down", "ArrowDown"},
    {KeyUsage::up, "Up", "ArrowUp"},
    {KeyUsage::numlockclear, "Numlock", "NumLock"},
    {KeyUsage::kp_divide, "Keypad /", "NumpadDivide"},
    {KeyUsage::kp_multiply, "Keypad *", "NumpadMultiply"},
    {KeyUsage::kp_minus, "Keypad -", "NumpadSubtract"},
    {KeyUsage::kp_plus, "Keypad +", "NumpadAdd"},
    {KeyUsage::kp_enter, "Keypad Enter", "NumpadEnter"},
    {KeyUsage::kp_1, "Keypad 1", "Numpad1"},
    {KeyUsage::kp_2, "Keypad 2", "Numpad2"},
    {KeyUsage::kp_3, "Keypad 3", "Numpad3"},
    {KeyUsage::kp_4, "Keypad 4", "Numpad4"},
    {KeyUsage::kp_5, "Keypad 5", "Numpad5"},
    {KeyUsage::kp_6, "Keypad 6", "Numpad6"},
    {KeyUsage::kp_7, "Keypad 7", "Numpad7"},
    {KeyUsage::kp_8, "Keypad 8", "Numpad8"},
    {KeyUsage::kp_9, "Keypad 9", "Numpad9"},
    {KeyUsage::kp_0, "Keypad 0", "Numpad0"},
    {KeyUsage::kp_period, "Keypad .", "NumpadDecimal"},
    {KeyUsage::nonusbackslash, "", "IntlBackslash"},
    {KeyUsage::f13, "F13", "F13"},
    {KeyUsage::lctrl, "Left Ctrl", "ControlLeft"},
    {KeyUsage::lshift, "Left Shift", "ShiftLeft"},
    {KeyUsage::lalt, "Left Alt", "AltLeft"},
    {KeyUsage::lgui, "Left GUI", "MetaLeft"},
    {KeyUsage::rctrl, "Right Ctrl", "ControlRight"},
    {KeyUsage::rshift, "Right Shift", "ShiftRight"},
    {KeyUsage::ralt, "Right Alt", "AltRight"},
    {KeyUsage::rgui, "Right GUI", "MetaRight"},
});

// Folds only A to Z, whatever the locale: 'Q' is 16 past 'A' and becomes 'a' + 16, 'q'. Digits,
// punctuation and bytes above 127 come back unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_any_case(std::string_view a, std::string_view b)
{
    // The sizes must be compared first: this form of std::equal takes its length from a alone and
    // would read past a shorter b. It also keeps a prefix from matching, as "Left" (4) against
    // "Left Shift" (10).
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// Match is called with a KeyName row and says whether it is the wanted one. The pointer returned
// leads into the static table, so it stays valid for the whole run; nullptr means no row matched.
template <class Match>
const KeyName* find_name(Match match)
{
    const auto it = std::find_if(names.begin(), names.end(), match);
    // The end iterator may not be dereferenced, so the miss is sorted out before the row's address
    // is taken.
    return it == names.end() ? nullptr : &*it;
}

}  // namespace

// The whole name must match: "keypad 4" gives kp_4, while "4" gives d4 from the digit row. "Enter"
// finds nothing here, because that key's name is "Return".
std::optional<KeyUsage> key_named(std::string_view name)
{
    // Without the empty test, an empty setting would match the nameless nonusbackslash row and
    // select that key.
    const KeyName* n = find_name([name](const KeyName& k) { return !k.name.empty() && same_any_case(k.name, name); });
    return n ? std::optional(n->key) : std::nullopt;
}

// Case counts here, unlike in key_named: "KeyA" is found and "keya" is not.
std::optional<KeyUsage> key_at_code(std::string_view code)
{
    // The empty test keeps an empty code from matching nonushash, whose row has none.
    const KeyName* n = find_name([code](const KeyName& k) { return !k.code.empty() && k.code == code; });
    return n ? std::optional(n->key) : std::nullopt;
}

// A non-empty result given back to key_named yields the same key, as no two names in the table are
// equal.
std::string_view key_name(KeyUsage key)
{
    const KeyName* n = find_name([key](const KeyName& k) { return k.key == key; });
    // Empty covers two cases the caller cannot tell apart by length: a row with no name, and a key
    // with no row. The view points at a string literal, so it never expires.
    return n ? n->name : std::string_view();
}

std::string_view code_of(KeyUsage key)
{
    const KeyName* n = find_name([key](const KeyName& k) { return k.key == key; });
    // For a key with no row the view's data() is null, not a pointer to an empty string, so test
    // empty() before using it as a C string.
    return n ? n->code : std::string_view();
}

}  // namespace machine
