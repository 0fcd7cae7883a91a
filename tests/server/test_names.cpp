// Player names: what stands on the board, and the line that says why not.
#include <gtest/gtest.h>

#include "server/names.h"

namespace {

// One name and the exact line it must be refused with.
struct NameCase {
    const char* name;
    // A std::string, so that a name can hold a zero byte.
    std::string text;
    const char* refusal;  // nullptr: taken
};

// Shows the case's name in a failure in place of the struct's raw bytes.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class Names : public testing::TestWithParam<NameCase> {};

// The whole line is compared. A name that is taken must give an empty optional, which is not the
// same as an empty line.
TEST_P(Names, AreTakenOrRefusedWithTheirReason)
{
    const NameCase& c = GetParam();
    const auto refusal = server::name_refusal(c.text);
    if (c.refusal)
        EXPECT_EQ(refusal, c.refusal);
    else
        EXPECT_EQ(refusal, std::nullopt);
}

// Length counts code points, not bytes: twenty of four bytes each (80 bytes) are taken, twenty-one
// of two bytes each (42 bytes) are not.
const char* const longer = "the name is longer than 20 characters";
// Mostly characters that show nothing or reorder their neighbours, so that two names could look
// alike: U+200B, U+00AD or U+202E, for example.
const char* const control = "the name holds a control or format character";
// C0 AF is a slash in two bytes where one is due, ED A0 80 is the surrogate U+D800, and F4 90 80
// 80 would be U+110000, one past the last code point.
const char* const utf8 = "the name is not valid UTF-8";
// Unicode's spaces count too: U+00A0 at the end, U+3000 at the start. A space inside is taken.
const char* const space = "the name begins or ends with a space";

// Some literals are split, as in "\x80" "ann", because a hex escape would swallow a following a or
// b as another digit.
INSTANTIATE_TEST_SUITE_P(
    Board, Names,
    testing::Values(NameCase{"one_letter", "a", nullptr}, NameCase{"twenty_ascii", std::string(20, 'x'), nullptr},
                    NameCase{"twenty_code_points_of_four_bytes", [] {
                                 std::string s;
                                 for (int i = 0; i < 20; ++i)
                                     s += "\xF0\x9F\x90\xA7";  // U+1F427
                                 return s;
                             }(),
                             nullptr},
                    NameCase{"inner_space_and_accents", "\xC3\x85sa N\xC3\xB6j", nullptr},
                    NameCase{"markup_is_only_text", "<b>&amp;</b>", nullptr},
                    NameCase{"empty", "", "the name is empty"},
                    NameCase{"twenty_one_ascii", std::string(21, 'x'), longer},
                    NameCase{"twenty_one_two_byte", [] {
                                 std::string s;
                                 for (int i = 0; i < 21; ++i)
                                     s += "\xC3\xA5";
                                 return s;
                             }(),
                             longer},
                    NameCase{"over_eighty_bytes", std::string(81, 'x'), longer},
                    NameCase{"leading_space", " ann", space}, NameCase{"trailing_space", "ann ", space},
                    NameCase{"trailing_no_break_space", "ann\xC2\xA0", space},
                    NameCase{"leading_ideographic_space", "\xE3\x80\x80" "ann", space},
                    NameCase{"tab", "a\tb", control}, NameCase{"nul", std::string("a\0b", 3), control},
                    NameCase{"delete", "a\x7F", control}, NameCase{"c1_control", "a\xC2\x85", control},
                    NameCase{"right_to_left_override", "a\xE2\x80\xAE" "b", control},
                    NameCase{"zero_width_space", "a\xE2\x80\x8B" "b", control},
                    NameCase{"zero_width_joiner", "a\xE2\x80\x8D" "b", control},
                    NameCase{"byte_order_mark", "\xEF\xBB\xBF" "ann", control},
                    NameCase{"tag_character", "a\xF3\xA0\x80\x81", control},
                    NameCase{"soft_hyphen", "a\xC2\xAD" "b", control},
                    NameCase{"lone_continuation", "a\x80", utf8}, NameCase{"overlong_slash", "\xC0\xAF", utf8},
                    NameCase{"surrogate", "\xED\xA0\x80", utf8}, NameCase{"past_u10ffff", "\xF4\x90\x80\x80", utf8},
                    NameCase{"cut_short", "a\xE2\x80", utf8}, NameCase{"latin1_byte", "\xE5", utf8}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

}  // namespace
