// The browser's key position names as the key table's usages: natively, beside
// the browser tests, so the sanitizers see the lookup too.
#include <gtest/gtest.h>

#include "machine/common/keymap.h"
#include "machine/common/key_names.h"

namespace {

using machine::KeyUsage;
constexpr auto usage_of = machine::key_at_code;

TEST(KeyCodes, NameThePositionsTheGameAndThePcKeyboardUse)
{
    struct Case {
        const char* code;
        KeyUsage usage;
    };
    for (Case c :
         {Case{"KeyQ", KeyUsage::q}, Case{"BracketLeft", KeyUsage::leftbracket}, Case{"Escape", KeyUsage::escape},
          Case{"KeyA", KeyUsage::a}, Case{"KeyZ", KeyUsage::z}, Case{"Digit0", KeyUsage::d0},
          Case{"F12", KeyUsage::f12}, Case{"Numpad7", KeyUsage::kp_7}, Case{"NumpadEnter", KeyUsage::kp_enter},
          Case{"IntlBackslash", KeyUsage::nonusbackslash}, Case{"Quote", KeyUsage::apostrophe},
          Case{"AltRight", KeyUsage::ralt}, Case{"ShiftLeft", KeyUsage::lshift}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(usage_of(c.code), c.usage);
        EXPECT_EQ(machine::code_of(c.usage), c.code);  // and back, for the page's own keys
    }
    EXPECT_EQ(machine::code_of(KeyUsage::f13), "F13");
    EXPECT_EQ(machine::code_of(static_cast<KeyUsage>(101)), "");  // Application: no PC key
}

TEST(KeyCodes, KeysThePcLacksAndNearMissesAreNone)
{
    for (const char* code : {"", "MediaPlayPause", "BrowserBack", "Lang1", "keyq", "KeyQ ", "Key", "Z"})
        EXPECT_EQ(usage_of(code), std::nullopt) << code;
}

TEST(KeyCodes, TheSteeringPositionsGiveTheGamesCodes)
{
    // Through the desktop's Nordic table: q turns left, å (134) right, Esc ends.
    machine::Modifiers none;
    EXPECT_EQ(machine::pc_keystroke(*usage_of("KeyQ"), none)->ascii, 'q');
    EXPECT_EQ(machine::pc_keystroke(*usage_of("BracketLeft"), none)->ascii, 134);
    EXPECT_EQ(machine::pc_keystroke(*usage_of("Escape"), none)->ascii, 27);
}

}  // namespace
