// The key table: set-1 scan codes with the characters of a Nordic layout, and
// the BIOS's codes for the extended keys (0, then a scan code).
#include "machine/sdl/keymap.h"

#include <array>

namespace machine::sdl {

namespace {

// Turns one key press into the scan code and character pair a PC BIOS would store. A constant
// table gives each physical key its set-1 scan code, its characters and its kind, and pc_keystroke
// finds the row and lets the kind decide which modifiers count. Function, cursor and keypad keys
// are settled first; letters and symbols then go through AltGr, Alt, Ctrl and Shift in that order,
// the first one held deciding. The kind also marks which keys Caps Lock affects. Nothing is kept
// between calls: the modifier state comes in with each press, converted from SDL's bits by
// modifiers_from.
enum class Kind : std::uint8_t { letter, symbol, function, cursor, keypad };

// One row of the table. A letter with shifted left at 0 still has a capital, worked out from
// normal as a to z; å, ä and ö must give theirs, as code page 437 does not keep them a fixed
// distance apart. For a keypad key, normal is the Num Lock character and ctrl_scan serves as it
// does for cursor keys.
struct Key {
    SDL_Scancode code;
    Kind kind;
    std::uint8_t scan;
    std::uint8_t normal = 0, shifted = 0, altgr = 0;  // code page 437; 0: none
    std::uint8_t ctrl_scan = 0;                       // cursor keys: the code with Ctrl
};

// ö, ä and å sit where a US keyboard has ; ' and [.
constexpr std::uint8_t aring = 134, aring_up = 143, odia = 148, odia_up = 153, adia = 132, adia_up = 142;
constexpr std::uint8_t section = 21, half = 171, pound = 156;

// Rows go by position, so the characters may differ from the US name SDL gives the place:
// SDL_SCANCODE_MINUS types '+'. A key with no row, such as Shift itself, gives no keystroke.
constexpr Key keys[] = {
    {SDL_SCANCODE_ESCAPE, Kind::symbol, 0x01, 27, 27},
    {SDL_SCANCODE_GRAVE, Kind::symbol, 0x29, section, half},
    {SDL_SCANCODE_1, Kind::symbol, 0x02, '1', '!'},
    {SDL_SCANCODE_2, Kind::symbol, 0x03, '2', '"', '@'},
    {SDL_SCANCODE_3, Kind::symbol, 0x04, '3', '#', pound},
    {SDL_SCANCODE_4, Kind::symbol, 0x05, '4', 0, '$'},  // shift gives the currency sign, not in 437
    {SDL_SCANCODE_5, Kind::symbol, 0x06, '5', '%'},
    {SDL_SCANCODE_6, Kind::symbol, 0x07, '6', '&'},
    {SDL_SCANCODE_7, Kind::symbol, 0x08, '7', '/', '{'},
    {SDL_SCANCODE_8, Kind::symbol, 0x09, '8', '(', '['},
    {SDL_SCANCODE_9, Kind::symbol, 0x0A, '9', ')', ']'},
    {SDL_SCANCODE_0, Kind::symbol, 0x0B, '0', '=', '}'},
    {SDL_SCANCODE_MINUS, Kind::symbol, 0x0C, '+', '?', '\\'},
    {SDL_SCANCODE_EQUALS, Kind::symbol, 0x0D, 0, '`'},  // the acute accent is a dead key
    {SDL_SCANCODE_BACKSPACE, Kind::symbol, 0x0E, 8, 8},
    {SDL_SCANCODE_TAB, Kind::symbol, 0x0F, 9, 0},  // Shift+Tab is 0, 15
    {SDL_SCANCODE_Q, Kind::letter, 0x10, 'q'},
    {SDL_SCANCODE_W, Kind::letter, 0x11, 'w'},
    {SDL_SCANCODE_E, Kind::letter, 0x12, 'e'},
    {SDL_SCANCODE_R, Kind::letter, 0x13, 'r'},
    {SDL_SCANCODE_T, Kind::letter, 0x14, 't'},
    {SDL_SCANCODE_Y, Kind::letter, 0x15, 'y'},
    {SDL_SCANCODE_U, Kind::letter, 0x16, 'u'},
    {SDL_SCANCODE_I, Kind::letter, 0x17, 'i'},
    {SDL_SCANCODE_O, Kind::letter, 0x18, 'o'},
    {SDL_SCANCODE_P, Kind::letter, 0x19, 'p'},
    {SDL_SCANCODE_LEFTBRACKET, Kind::letter, 0x1A, aring, aring_up},
    {SDL_SCANCODE_RIGHTBRACKET, Kind::symbol, 0x1B, 0, '^', '~'},  // the diaeresis is a dead key
    {SDL_SCANCODE_RETURN, Kind::symbol, 0x1C, 13, 13},
    {SDL_SCANCODE_A, Kind::letter, 0x1E, 'a'},
    {SDL_SCANCODE_S, Kind::letter, 0x1F, 's'},
    {SDL_SCANCODE_D, Kind::letter, 0x20, 'd'},
    {SDL_SCANCODE_F, Kind::letter, 0x21, 'f'},
    {SDL_SCANCODE_G, Kind::letter, 0x22, 'g'},
    {SDL_SCANCODE_H, Kind::letter, 0x23, 'h'},
    {SDL_SCANCODE_J, Kind::letter, 0x24, 'j'},
    {SDL_SCANCODE_K, Kind::letter, 0x25, 'k'},
    {SDL_SCANCODE_L, Kind::letter, 0x26, 'l'},
    {SDL_SCANCODE_SEMICOLON, Kind::letter, 0x27, odia, odia_up},
    {SDL_SCANCODE_APOSTROPHE, Kind::letter, 0x28, adia, adia_up},
    {SDL_SCANCODE_BACKSLASH, Kind::symbol, 0x2B, '\'', '*'},
    {SDL_SCANCODE_NONUSHASH, Kind::symbol, 0x2B, '\'', '*'},
    {SDL_SCANCODE_NONUSBACKSLASH, Kind::symbol, 0x56, '<', '>', '|'},
    {SDL_SCANCODE_Z, Kind::letter, 0x2C, 'z'},
    {SDL_SCANCODE_X, Kind::letter, 0x2D, 'x'},
    {SDL_SCANCODE_C, Kind::letter, 0x2E, 'c'},
    {SDL_SCANCODE_V, Kind::letter, 0x2F, 'v'},
    {SDL_SCANCODE_B, Kind::letter, 0x30, 'b'},
    {SDL_SCANCODE_N, Kind::letter, 0x31, 'n'},
    {SDL_SCANCODE_M, Kind::letter, 0x32, 'm'},
    {SDL_SCANCODE_COMMA, Kind::symbol, 0x33, ',', ';'},
    {SDL_SCANCODE_PERIOD, Kind::symbol, 0x34, '.', ':'},
    {SDL_SCANCODE_SLASH, Kind::symbol, 0x35, '-', '_'},
    {SDL_SCANCODE_SPACE, Kind::symbol, 0x39, ' ', ' '},
    {SDL_SCANCODE_F1, Kind::function, 0x3B},
    {SDL_SCANCODE_F2, Kind::function, 0x3C},
    {SDL_SCANCODE_F3, Kind::function, 0x3D},
    {SDL_SCANCODE_F4, Kind::function, 0x3E},
    {SDL_SCANCODE_F5, Kind::function, 0x3F},
    {SDL_SCANCODE_F6, Kind::function, 0x40},
    {SDL_SCANCODE_F7, Kind::function, 0x41},
    {SDL_SCANCODE_F8, Kind::function, 0x42},
    {SDL_SCANCODE_F9, Kind::function, 0x43},
    {SDL_SCANCODE_F10, Kind::function, 0x44},
    {SDL_SCANCODE_F11, Kind::function, 0x85},
    {SDL_SCANCODE_F12, Kind::function, 0x86},
    {SDL_SCANCODE_HOME, Kind::cursor, 0x47, 0, 0, 0, 0x77},
    {SDL_SCANCODE_UP, Kind::cursor, 0x48, 0, 0, 0, 0x8D},
    {SDL_SCANCODE_PAGEUP, Kind::cursor, 0x49, 0, 0, 0, 0x84},
    {SDL_SCANCODE_LEFT, Kind::cursor, 0x4B, 0, 0, 0, 0x73},
    {SDL_SCANCODE_RIGHT, Kind::cursor, 0x4D, 0, 0, 0, 0x74},
    {SDL_SCANCODE_END, Kind::cursor, 0x4F, 0, 0, 0, 0x75},
    {SDL_SCANCODE_DOWN, Kind::cursor, 0x50, 0, 0, 0, 0x91},
    {SDL_SCANCODE_PAGEDOWN, Kind::cursor, 0x51, 0, 0, 0, 0x76},
    {SDL_SCANCODE_INSERT, Kind::cursor, 0x52, 0, 0, 0, 0x92},
    {SDL_SCANCODE_DELETE, Kind::cursor, 0x53, 0, 0, 0, 0x93},
    {SDL_SCANCODE_KP_7, Kind::keypad, 0x47, '7', 0, 0, 0x77},
    {SDL_SCANCODE_KP_8, Kind::keypad, 0x48, '8', 0, 0, 0x8D},
    {SDL_SCANCODE_KP_9, Kind::keypad, 0x49, '9', 0, 0, 0x84},
    {SDL_SCANCODE_KP_4, Kind::keypad, 0x4B, '4', 0, 0, 0x73},
    {SDL_SCANCODE_KP_5, Kind::keypad, 0x4C, '5'},
    {SDL_SCANCODE_KP_6, Kind::keypad, 0x4D, '6', 0, 0, 0x74},
    {SDL_SCANCODE_KP_1, Kind::keypad, 0x4F, '1', 0, 0, 0x75},
    {SDL_SCANCODE_KP_2, Kind::keypad, 0x50, '2', 0, 0, 0x91},
    {SDL_SCANCODE_KP_3, Kind::keypad, 0x51, '3', 0, 0, 0x76},
    {SDL_SCANCODE_KP_0, Kind::keypad, 0x52, '0', 0, 0, 0x92},
    {SDL_SCANCODE_KP_PERIOD, Kind::keypad, 0x53, ',', 0, 0, 0x93},  // a Nordic keypad's decimal comma
    {SDL_SCANCODE_KP_DIVIDE, Kind::symbol, 0x35, '/', '/'},
    {SDL_SCANCODE_KP_MULTIPLY, Kind::symbol, 0x37, '*', '*'},
    {SDL_SCANCODE_KP_MINUS, Kind::symbol, 0x4A, '-', '-'},
    {SDL_SCANCODE_KP_PLUS, Kind::symbol, 0x4E, '+', '+'},
    {SDL_SCANCODE_KP_ENTER, Kind::symbol, 0x1C, 13, 13},
};

// The pointer is into the constant table, so it stays valid; null means the key has no row.
const Key* find(SDL_Scancode code)
{
    for (const Key& k : keys)
        if (k.code == code)
            return &k;
    return nullptr;
}

// Returns an optional rather than a bare Keystroke so that it can stand opposite std::nullopt in
// the conditional expressions below.
std::optional<Keystroke> code(std::uint8_t ascii, std::uint8_t scan)
{
    return Keystroke{ascii, scan};
}

// Character 0 tells the reader of the keystroke that the scan code carries the meaning.
std::optional<Keystroke> extended(std::uint8_t scan) { return Keystroke{0, scan}; }

// F1..F10 then F11, F12: the BIOS's codes for plain, Shift, Ctrl and Alt.
std::optional<Keystroke> function_key(std::uint8_t scan, Modifiers m)
{
    // F11 and F12 lie outside the run of F1 to F10 and have offsets of their own. F1 (0x3B) gives
    // 0x54 with Shift, 0x5E with Ctrl and 0x68 with Alt; F11 (0x85) gives 0x87, 0x89 and 0x8B.
    bool f11_f12 = scan >= 0x85;
    // With several modifiers held, Alt wins over Ctrl and Ctrl over Shift.
    if (m.alt)
        return extended(static_cast<std::uint8_t>(f11_f12 ? scan + 6 : scan + 0x2D));
    if (m.ctrl)
        return extended(static_cast<std::uint8_t>(f11_f12 ? scan + 4 : scan + 0x23));
    if (m.shift)
        return extended(static_cast<std::uint8_t>(f11_f12 ? scan + 2 : scan + 0x19));
    return extended(scan);
}

}  // namespace

Modifiers modifiers_from(Uint16 sdl_mod)
{
    Modifiers m;
    m.shift = (sdl_mod & KMOD_SHIFT) != 0;
    m.ctrl = (sdl_mod & KMOD_CTRL) != 0;
    // Left Alt only: KMOD_ALT would take in the right one too, and AltGr would then count as Alt
    // as well.
    m.alt = (sdl_mod & KMOD_LALT) != 0;
    m.altgr = (sdl_mod & (KMOD_RALT | KMOD_MODE)) != 0;
    m.caps_lock = (sdl_mod & KMOD_CAPS) != 0;
    m.num_lock = (sdl_mod & KMOD_NUM) != 0;
    return m;
}

std::optional<Keystroke> pc_keystroke(SDL_Scancode key, Modifiers m)
{
    const Key* k = find(key);
    if (!k)
        return std::nullopt;

    switch (k->kind) {
    case Kind::function:
        return function_key(k->scan, m);
    case Kind::cursor:
        // Shift, Alt and the locks make no difference to a cursor key.
        return extended(m.ctrl ? k->ctrl_scan : k->scan);
    case Kind::keypad:
        // Shift reverses Num Lock: with just one of the two on, keypad 7 types '7'; with both or
        // neither it is Home (0, 0x47). Ctrl or Alt always selects the cursor meaning.
        if (m.num_lock != m.shift && !m.ctrl && !m.alt)
            return code(k->normal, k->scan);
        if (k->ctrl_scan == 0)
            return std::nullopt;  // the middle key without Num Lock gives nothing
        return extended(m.ctrl ? k->ctrl_scan : k->scan);
    case Kind::letter:
    case Kind::symbol:
        break;
    }

    // Tested before Alt and Ctrl, so that a host reporting AltGr together with Ctrl still gets '@'
    // from AltGr+2.
    if (m.altgr)
        return k->altgr ? code(k->altgr, k->scan) : std::nullopt;
    if (m.alt) {
        // The range check leaves out å, ä and ö, which are letters here but have codes above 'z';
        // with Alt they give nothing.
        if (k->kind == Kind::letter && k->normal >= 'a' && k->normal <= 'z')
            return extended(k->scan);
        // The top row from 1 to the key right of 0 and its neighbour, scan codes 0x02 to 0x0D,
        // becomes 0x78 to 0x83.
        if (k->scan >= 0x02 && k->scan <= 0x0D)
            return extended(static_cast<std::uint8_t>(k->scan + 0x76));  // Alt+1 is 0, 120
        return std::nullopt;
    }
    if (m.ctrl) {
        // Ctrl+A to Ctrl+Z are 1 to 26, so Ctrl+C is 'c' - 'a' + 1 = 3, whatever Shift or Caps
        // Lock say.
        if (k->kind == Kind::letter && k->normal >= 'a' && k->normal <= 'z')
            return code(static_cast<std::uint8_t>(k->normal - 'a' + 1), k->scan);
        // Matched by character, not by scan code, so the keypad's Enter gives 10 just as Return
        // does.
        if (k->normal == 13)
            return code(10, k->scan);
        if (k->normal == 8)
            return code(127, k->scan);
        if (k->normal == 27)
            return code(27, k->scan);
        return std::nullopt;
    }

    bool upper = m.shift;
    // Caps Lock reverses Shift, for letters only: both together give a small letter, and the
    // digits stay digits.
    if (k->kind == Kind::letter && m.caps_lock)
        upper = !upper;
    if (k->kind == Kind::letter && upper) {
        std::uint8_t up = k->shifted ? k->shifted : static_cast<std::uint8_t>(k->normal - 'a' + 'A');
        return code(up, k->scan);
    }
    if (upper) {
        // Tab's shifted character is 0, so without this test Shift+Tab would be dropped by the
        // next line.
        if (k->normal == 9)
            return extended(k->scan);  // Shift+Tab
        return k->shifted ? code(k->shifted, k->scan) : std::nullopt;
    }
    // A dead key has normal 0 and gives nothing here, though its shifted character may exist.
    return k->normal ? code(k->normal, k->scan) : std::nullopt;
}

}  // namespace machine::sdl
