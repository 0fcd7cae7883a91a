// The key table: set-1 scan codes with the characters of a Nordic layout, and
// the BIOS's codes for the extended keys (0, then a scan code).
#include "machine/common/keymap.h"

#include <array>

namespace machine {

namespace {

// Turns a physical key and the modifiers held with it into the character and scan code pair the
// BIOS would store, or into nothing. pc_keystroke looks the key up in a constant table, and the
// row's Kind picks the path: arithmetic on the scan code for function keys, a second scan code
// under Ctrl for cursor and keypad keys, the row's characters for letters and symbols. For those
// last two, AltGr, Alt, Ctrl and Shift are tried in that order and the first one held decides. No
// state is kept between calls.
enum class Kind : std::uint8_t { letter, symbol, function, cursor, keypad };

struct Key {
    KeyUsage code;
    Kind kind;
    std::uint8_t scan;
    // A letter row without a shifted character gets its capital by ASCII arithmetic, so å, ö and
    // ä, outside a to z, must spell theirs out.
    std::uint8_t normal = 0, shifted = 0, altgr = 0;  // code page 437; 0: none
    // Keypad rows use it too; 0 there marks a key with no cursor meaning.
    std::uint8_t ctrl_scan = 0;                       // cursor keys: the code with Ctrl
};

// ö, ä and å sit where a US keyboard has ; ' and [.
constexpr std::uint8_t aring = 134, aring_up = 143, odia = 148, odia_up = 153, adia = 132, adia_up = 142;
constexpr std::uint8_t section = 21, half = 171, pound = 156;

// A key without a row types nothing, which is how modifiers and locks stay silent. Two usages may
// share a scan code, as backslash and nonushash do with 0x2B, so the scan code cannot serve as the
// search key.
constexpr Key keys[] = {
    {KeyUsage::escape, Kind::symbol, 0x01, 27, 27},
    {KeyUsage::grave, Kind::symbol, 0x29, section, half},
    {KeyUsage::d1, Kind::symbol, 0x02, '1', '!'},
    {KeyUsage::d2, Kind::symbol, 0x03, '2', '"', '@'},
    {KeyUsage::d3, Kind::symbol, 0x04, '3', '#', pound},
    {KeyUsage::d4, Kind::symbol, 0x05, '4', 0, '$'},  // shift gives the currency sign, not in 437
    {KeyUsage::d5, Kind::symbol, 0x06, '5', '%'},
    {KeyUsage::d6, Kind::symbol, 0x07, '6', '&'},
    {KeyUsage::d7, Kind::symbol, 0x08, '7', '/', '{'},
    {KeyUsage::d8, Kind::symbol, 0x09, '8', '(', '['},
    {KeyUsage::d9, Kind::symbol, 0x0A, '9', ')', ']'},
    {KeyUsage::d0, Kind::symbol, 0x0B, '0', '=', '}'},
    {KeyUsage::minus, Kind::symbol, 0x0C, '+', '?', '\\'},
    {KeyUsage::equals, Kind::symbol, 0x0D, 0, '`'},  // the acute accent is a dead key
    {KeyUsage::backspace, Kind::symbol, 0x0E, 8, 8},
    {KeyUsage::tab, Kind::symbol, 0x0F, 9, 0},  // Shift+Tab is 0, 15
    {KeyUsage::q, Kind::letter, 0x10, 'q'},
    {KeyUsage::w, Kind::letter, 0x11, 'w'},
    {KeyUsage::e, Kind::letter, 0x12, 'e'},
    {KeyUsage::r, Kind::letter, 0x13, 'r'},
    {KeyUsage::t, Kind::letter, 0x14, 't'},
    {KeyUsage::y, Kind::letter, 0x15, 'y'},
    {KeyUsage::u, Kind::letter, 0x16, 'u'},
    {KeyUsage::i, Kind::letter, 0x17, 'i'},
    {KeyUsage::o, Kind::letter, 0x18, 'o'},
    {KeyUsage::p, Kind::letter, 0x19, 'p'},
    {KeyUsage::leftbracket, Kind::letter, 0x1A, aring, aring_up},
    {KeyUsage::rightbracket, Kind::symbol, 0x1B, 0, '^', '~'},  // the diaeresis is a dead key
    {KeyUsage::return_key, Kind::symbol, 0x1C, 13, 13},
    {KeyUsage::a, Kind::letter, 0x1E, 'a'},
    {KeyUsage::s, Kind::letter, 0x1F, 's'},
    {KeyUsage::d, Kind::letter, 0x20, 'd'},
    {KeyUsage::f, Kind::letter, 0x21, 'f'},
    {KeyUsage::g, Kind::letter, 0x22, 'g'},
    {KeyUsage::h, Kind::letter, 0x23, 'h'},
    {KeyUsage::j, Kind::letter, 0x24, 'j'},
    {KeyUsage::k, Kind::letter, 0x25, 'k'},
    {KeyUsage::l, Kind::letter, 0x26, 'l'},
    {KeyUsage::semicolon, Kind::letter, 0x27, odia, odia_up},
    {KeyUsage::apostrophe, Kind::letter, 0x28, adia, adia_up},
    {KeyUsage::backslash, Kind::symbol, 0x2B, '\'', '*'},
    {KeyUsage::nonushash, Kind::symbol, 0x2B, '\'', '*'},
    {KeyUsage::nonusbackslash, Kind::symbol, 0x56, '<', '>', '|'},
    {KeyUsage::z, Kind::letter, 0x2C, 'z'},
    {KeyUsage::x, Kind::letter, 0x2D, 'x'},
    {KeyUsage::c, Kind::letter, 0x2E, 'c'},
    {KeyUsage::v, Kind::letter, 0x2F, 'v'},
    {KeyUsage::b, Kind::letter, 0x30, 'b'},
    {KeyUsage::n, Kind::letter, 0x31, 'n'},
    {KeyUsage::m, Kind::letter, 0x32, 'm'},
    {KeyUsage::comma, Kind::symbol, 0x33, ',', ';'},
    {KeyUsage::period, Kind::symbol, 0x34, '.', ':'},
    {KeyUsage::slash, Kind::symbol, 0x35, '-', '_'},
    {KeyUsage::space, Kind::symbol, 0x39, ' ', ' '},
    {KeyUsage::f1, Kind::function, 0x3B},
    {KeyUsage::f2, Kind::function, 0x3C},
    {KeyUsage::f3, Kind::function, 0x3D},
    {KeyUsage::f4, Kind::function, 0x3E},
    {KeyUsage::f5, Kind::function, 0x3F},
    {KeyUsage::f6, Kind::function, 0x40},
    {KeyUsage::f7, Kind::function, 0x41},
    {KeyUsage::f8, Kind::function, 0x42},
    {KeyUsage::f9, Kind::function, 0x43},
    {KeyUsage::f10, Kind::function, 0x44},
    {KeyUsage::f11, Kind::function, 0x85},
    {KeyUsage::f12, Kind::function, 0x86},
    {KeyUsage::home, Kind::cursor, 0x47, 0, 0, 0, 0x77},
    {KeyUsage::up, Kind::cursor, 0x48, 0, 0, 0, 0x8D},
    {KeyUsage::pageup, Kind::cursor, 0x49, 0, 0, 0, 0x84},
    {KeyUsage::left, Kind::cursor, 0x4B, 0, 0, 0, 0x73},
    {KeyUsage::right, Kind::cursor, 0x4D, 0, 0, 0, 0x74},
    {KeyUsage::end, Kind::cursor, 0x4F, 0, 0, 0, 0x75},
    {KeyUsage::down, Kind::cursor, 0x50, 0, 0, 0, 0x91},
    {KeyUsage::pagedown, Kind::cursor, 0x51, 0, 0, 0, 0x76},
    {KeyUsage::insert, Kind::cursor, 0x52, 0, 0, 0, 0x92},
    {KeyUsage::delete_key, Kind::cursor, 0x53, 0, 0, 0, 0x93},
    {KeyUsage::kp_7, Kind::keypad, 0x47, '7', 0, 0, 0x77},
    {KeyUsage::kp_8, Kind::keypad, 0x48, '8', 0, 0, 0x8D},
    {KeyUsage::kp_9, Kind::keypad, 0x49, '9', 0, 0, 0x84},
    {KeyUsage::kp_4, Kind::keypad, 0x4B, '4', 0, 0, 0x73},
    {KeyUsage::kp_5, Kind::keypad, 0x4C, '5'},
    {KeyUsage::kp_6, Kind::keypad, 0x4D, '6', 0, 0, 0x74},
    {KeyUsage::kp_1, Kind::keypad, 0x4F, '1', 0, 0, 0x75},
    {KeyUsage::kp_2, Kind::keypad, 0x50, '2', 0, 0, 0x91},
    {KeyUsage::kp_3, Kind::keypad, 0x51, '3', 0, 0, 0x76},
    {KeyUsage::kp_0, Kind::keypad, 0x52, '0', 0, 0, 0x92},
    {KeyUsage::kp_period, Kind::keypad, 0x53, ',', 0, 0, 0x93},  // a Nordic keypad's decimal comma
    {KeyUsage::kp_divide, Kind::symbol, 0x35, '/', '/'},
    {KeyUsage::kp_multiply, Kind::symbol, 0x37, '*', '*'},
    {KeyUsage::kp_minus, Kind::symbol, 0x4A, '-', '-'},
    {KeyUsage::kp_plus, Kind::symbol, 0x4E, '+', '+'},
    {KeyUsage::kp_enter, Kind::symbol, 0x1C, 13, 13},
};

const Key* find_key(KeyUsage code)
{
    for (const Key& k : keys)
        if (k.code == code)
            return &k;
    return nullptr;
}

// The optional return type lets a call stand opposite std::nullopt in a ?: expression.
std::optional<Keystroke> code(std::uint8_t ascii, std::uint8_t scan) { return Keystroke{ascii, scan}; }

// The zero character tells the reader to go by the scan code instead.
std::optional<Keystroke> extended(std::uint8_t scan) { return Keystroke{0, scan}; }

// F1..F10 then F11, F12: the BIOS's codes for plain, Shift, Ctrl and Alt.
std::optional<Keystroke> function_key(std::uint8_t scan, Modifiers m)
{
    // F11 and F12 lie at 0x85 and 0x86, apart from F1..F10 at 0x3B..0x44, so each group has its
    // own offsets.
    bool f11_f12 = scan >= 0x85;
    // Alt beats Ctrl and Ctrl beats Shift when several are held. Alt+F1 is 0x3B + 0x2D = 0x68,
    // Alt+F11 is 0x85 + 6 = 0x8B.
    if (m.alt)
        return extended(static_cast<std::uint8_t>(f11_f12 ? scan + 6 : scan + 0x2D));
    if (m.ctrl)
        return extended(static_cast<std::uint8_t>(f11_f12 ? scan + 4 : scan + 0x23));
    if (m.shift)
        return extended(static_cast<std::uint8_t>(f11_f12 ? scan + 2 : scan + 0x19));
    return extended(scan);
}

}  // namespace

// comfort_refusal calls this just to learn what a key would type, so it must stay free of side
// effects.
std::optional<Keystroke> pc_keystroke(KeyUsage key, Modifiers m)
{
    const Key* k = find_key(key);
    if (!k)
        return std::nullopt;

    switch (k->kind) {
    case Kind::function:
        return function_key(k->scan, m);
    case Kind::cursor:
        // Ctrl+Home is 0, 0x77; Home with or without Shift is 0, 0x47.
        return extended(m.ctrl ? k->ctrl_scan : k->scan);
    case Kind::keypad:
        // Shift inverts Num Lock, hence the !=: exactly one of them gives the digit. For kp_7, Num
        // Lock alone gives '7', and Shift added to it gives 0, 0x47.
        if (m.num_lock != m.shift && !m.ctrl && !m.alt)
            return code(k->normal, k->scan);
        // Must come before the return below, which would otherwise send 0, 0x4C for kp_5, the one
        // keypad row without a ctrl_scan.
        if (k->ctrl_scan == 0)
            return std::nullopt;  // the middle key without Num Lock gives nothing
        return extended(m.ctrl ? k->ctrl_scan : k->scan);
    case Kind::letter:
    case Kind::symbol:
        break;
    }

    // Decided before Alt and Ctrl, so AltGr+2 is '@' even if either of them is set as well.
    if (m.altgr)
        return k->altgr ? code(k->altgr, k->scan) : std::nullopt;
    if (m.alt) {
        // The range test leaves out å, ö and ä, letters by kind but with codes from 132 up; with
        // Alt they give nothing.
        if (k->kind == Kind::letter && k->normal >= 'a' && k->normal <= 'z')
            return extended(k->scan);
        // These scan codes run from 1 to the equals position, giving 0x78..0x83.
        if (k->scan >= 0x02 && k->scan <= 0x0D)
            return extended(static_cast<std::uint8_t>(k->scan + 0x76));  // Alt+1 is 0, 120
        return std::nullopt;
    }
    if (m.ctrl) {
        // Ctrl+A is 1 and Ctrl+Z is 26; the subtraction holds only within a to z.
        if (k->kind == Kind::letter && k->normal >= 'a' && k->normal <= 'z')
            return code(static_cast<std::uint8_t>(k->normal - 'a' + 1), k->scan);
        // Tests the character and not the key, so kp_enter gives 10 as well.
        if (k->normal == 13)
            return code(10, k->scan);
        if (k->normal == 8)
            return code(127, k->scan);
        if (k->normal == 27)
            return code(27, k->scan);
        return std::nullopt;
    }

    // Caps Lock flips letters only: with Shift they turn small again, while the 2 key still types
    // '2'.
    bool upper = m.shift;
    if (k->kind == Kind::letter && m.caps_lock)
        upper = !upper;
    if (k->kind == Kind::letter && upper) {
        // For 'q' this is 113 - 97 + 65 = 81, 'Q'; å takes its stored 143.
        std::uint8_t up = k->shifted ? k->shifted : static_cast<std::uint8_t>(k->normal - 'a' + 'A');
        return code(up, k->scan);
    }
    if (upper) {
        // Tab's shifted character is 0, so without this test Shift+Tab would be dropped below.
        if (k->normal == 9)
            return extended(k->scan);  // Shift+Tab
        return k->shifted ? code(k->shifted, k->scan) : std::nullopt;
    }
    // A zero here is a dead key, silent when plain.
    return k->normal ? code(k->normal, k->scan) : std::nullopt;
}

}  // namespace machine
