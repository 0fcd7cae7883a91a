// The settings file: extra keys, the volume, and one line for each thing wrong.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/settings.h"

namespace {

using machine::KeyUsage;

// The values are USB HID usage numbers, written as casts; the names on the left are those the
// cases below use for them.
constexpr auto left_arrow = static_cast<KeyUsage>(80), right_arrow = static_cast<KeyUsage>(79);
// Letters count up from a = 4, which makes d = 7.
constexpr auto d = static_cast<KeyUsage>(7), a = static_cast<KeyUsage>(4), space = static_cast<KeyUsage>(44);

// One settings text and all that parsing it must give. The cases fill this positionally, so a new
// field belongs at the end with a default, or the existing initialisers shift or stop compiling.
struct Case {
    const char* name;
    std::string text;
    // Extra bindings in the order the file names them, each pairing the player's key with the DOS
    // key it stands for: q for left, leftbracket for right, escape for end.
    std::vector<app::Binding> keys;
    // 100 wherever the text sets no volume or only refused ones.
    int volume;
    // Compared as whole strings and in order, so a change of wording or of the order of reporting
    // fails the case.
    std::vector<std::string> complaints;  // each whole
    // Left out by cases without comfort keys, which then demand that both lists come back empty.
    std::vector<KeyUsage> screenshot = {}, mute = {};
    const char* board = "";
    const char* player = "";
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class SettingsText : public testing::TestWithParam<Case> {};

// Every field is checked in every case, so a case about one setting also proves that its text
// disturbs none of the others. The checks are EXPECTs: one mismatch does not hide the next.
TEST_P(SettingsText, GiveTheirKeysVolumeAndComplaints)
{
    const Case& c = GetParam();
    // The text is parsed from memory. The path serves as the prefix of the complaints, as in
    // "/c/pengorm.conf:1:".
    const app::Settings s = app::parse_settings(c.text, "/c/pengorm.conf");
    EXPECT_EQ(s.keys, c.keys);
    EXPECT_EQ(s.volume, c.volume);
    EXPECT_EQ(s.complaints, c.complaints);
    EXPECT_EQ(s.screenshot, c.screenshot);
    EXPECT_EQ(s.mute, c.mute);
    EXPECT_EQ(s.board, c.board);
    EXPECT_EQ(s.player, c.player);
}

// A fault costs as little as possible: "left = Lefty, Left" still binds Left. The first binding of
// a key wins, so after "screenshot = F12, Left" the later "left = Left" is refused. Refused
// volumes such as 101 leave 100. Length is the exception, since an overlong line is dropped whole:
// "left = A, " with 250 spaces and "Left" is 264 characters, so not even A is bound. The 199 y's
// are one character over the limit of 198. The last argument names each test after its case, so
// names must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsText,
    testing::Values(
        Case{"empty_is_as_always", "", {}, 100, {}},
        Case{"comments_and_blank_lines", "; mine\n# also\n\n", {}, 100, {}},
        Case{"one_key_each",
             "left = Left\nright = Right\nend = Space\n",
             {{left_arrow, KeyUsage::q}, {right_arrow, KeyUsage::leftbracket}, {space, KeyUsage::escape}},
             100,
             {}},
        Case{"two_keys_on_a_line_any_case",
             "RIGHT = right,  d\nLeft=a",
             {{right_arrow, KeyUsage::leftbracket}, {d, KeyUsage::leftbracket}, {a, KeyUsage::q}},
             100,
             {}},
        Case{"volume", "volume = 50\n", {}, 50, {}},
        Case{"the_manuals_example_with_its_comments",
             "; extra keys\nleft = Left\nright = Right, D\nend = Backspace\nvolume = 60         ; 0 to 100\n",
             {{left_arrow, KeyUsage::q},
              {right_arrow, KeyUsage::leftbracket},
              {d, KeyUsage::leftbracket},
              {static_cast<KeyUsage>(42), KeyUsage::escape}},
             60,
             {}},
        Case{"world_board_and_player",
             "board = http://127.0.0.1:8080/ \nplayer =  Åsa L \n",
             {},
             100,
             {},
             {},
             {},
             "http://127.0.0.1:8080/",
             "Åsa L"},
        Case{"board_that_is_no_http_url",
             "board = ftp://example\nboard = 127.0.0.1:8080\n",
             {},
             100,
             {"/c/pengorm.conf:1: board is a URL beginning http:// or https://, not 'ftp://example'",
              "/c/pengorm.conf:2: board is a URL beginning http:// or https://, not '127.0.0.1:8080'"}},
        Case{"volume_zero", "volume=0", {}, 0, {}},
        Case{"crlf_lines", "left = Left\r\nvolume = 7\r\n", {{left_arrow, KeyUsage::q}}, 7, {}},
        Case{"a_name_that_does_not_exist",
             "left = Lefty, Left\n",
             {{left_arrow, KeyUsage::q}},
             100,
             {"/c/pengorm.conf:1: no key is named 'Lefty'"}},
        Case{"bound_twice_in_the_file",
             "left = Left\nright = D, Left\n",
             {{left_arrow, KeyUsage::q}, {d, KeyUsage::leftbracket}},
             100,
             {"/c/pengorm.conf:2: 'Left' is already bound to left"}},
        Case{"a_dos_key_and_the_comforts_keys_are_taken",
             "end = Q\nleft = [\nright = Escape\nleft = Pause, PrintScreen, Left Alt, CapsLock\n",
             {},
             100,
             {"/c/pengorm.conf:1: 'Q' is already bound to left", "/c/pengorm.conf:2: '[' is already bound to right",
              "/c/pengorm.conf:3: 'Escape' is already bound to end",
              "/c/pengorm.conf:4: 'Pause' is already bound to pause",
              "/c/pengorm.conf:4: 'PrintScreen' is already bound to the screenshot",
              "/c/pengorm.conf:4: 'Left Alt' is a modifier or a lock, which types nothing of its own",
              "/c/pengorm.conf:4: 'CapsLock' is a modifier or a lock, which types nothing of its own"}},
        Case{"broken_lines_each_said_and_the_rest_kept",
             "left = Left\nthis is no setting\nright = D\n[oops\nvolume = 30\n",
             {{left_arrow, KeyUsage::q}, {d, KeyUsage::leftbracket}},
             30,
             {"/c/pengorm.conf:2: not a setting: a line is NAME = VALUE, a comment or empty",
              "/c/pengorm.conf:4: not a setting: a line is NAME = VALUE, a comment or empty"}},
        Case{"unknown_setting_section_bad_volume_empty_name",
             "up = W\nvolume = loud\nvolume = 101\nright = D,\n[keys]\nleft = A\n",
             {{d, KeyUsage::leftbracket}},
             100,
             {"/c/pengorm.conf:1: no setting is named 'up' (there are left, right, end, screenshot, mute, volume, board "
              "and player)",
              "/c/pengorm.conf:2: volume is a whole number from 0 to 100, not 'loud'",
              "/c/pengorm.conf:3: volume is a whole number from 0 to 100, not '101'",
              "/c/pengorm.conf:4: an empty key name for right",
              "/c/pengorm.conf:6: 'left' under [keys]: the file has no sections"}},
        Case{"comfort_keys",
             "screenshot = F11\nmute = F9, Keypad 0\n",
             {},
             100,
             {},
             {KeyUsage::f11},
             {KeyUsage::f9, KeyUsage::kp_0}},
        Case{"a_comfort_key_that_steers_or_is_taken",
             "screenshot = F12, Left\nleft = Left\nmute = Left, PrintScreen, Q\n",
             {},
             100,
             {"/c/pengorm.conf:1: 'F12' steers the game (a DOS PC typed a turn or Esc with it), so it cannot be a "
              "comfort key",
              "/c/pengorm.conf:2: 'Left' is already bound to the screenshot",
              "/c/pengorm.conf:3: 'Left' is already bound to the screenshot",
              "/c/pengorm.conf:3: 'PrintScreen' is already bound to the screenshot",
              "/c/pengorm.conf:3: 'Q' is already bound to left"},
             {left_arrow}},
        Case{"the_locks_each_refused",
             "left = Numlock, ScrollLock, Right GUI, Keypad 4\n",
             {{KeyUsage::kp_4, KeyUsage::q}},
             100,
             {"/c/pengorm.conf:1: 'Numlock' is a modifier or a lock, which types nothing of its own",
              "/c/pengorm.conf:1: 'ScrollLock' is a modifier or a lock, which types nothing of its own",
              "/c/pengorm.conf:1: 'Right GUI' is a modifier or a lock, which types nothing of its own"}},
        // inih's buffer is 200 bytes: a longer line is one line, whatever its length
        Case{"a_long_comment_costs_nothing",
             "; " + std::string(250, 'x') + "\nleft = Left\nright = D\n",
             {{left_arrow, KeyUsage::q}, {d, KeyUsage::leftbracket}},
             100,
             {}},
        Case{"a_long_line_is_said_once_and_costs_only_itself",
             "left = A, " + std::string(250, ' ') + "Left\nright = D\n",
             {{d, KeyUsage::leftbracket}},
             100,
             {"/c/pengorm.conf:1: too long: a setting's line is at most 198 characters"}},
        Case{"a_long_line_beside_a_broken_one",
             "nonsense\n" + std::string(199, 'y') + "\nright = D",
             {{d, KeyUsage::leftbracket}},
             100,
             {"/c/pengorm.conf:1: not a setting: a line is NAME = VALUE, a comment or empty",
              "/c/pengorm.conf:2: too long: a setting's line is at most 198 characters"}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Gives each test a real directory, since load_settings works on paths where parse_settings takes
// a string.
class SettingsFile : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps parallel test processes from sharing, and deleting, one directory.
        dir_ = std::filesystem::temp_directory_path() / ("pengorm-settings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    // Removes the directory with whatever files the test wrote; it runs even when an ASSERT ended
    // the test early.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

// Goes from no file, through three that are refused, to two that load. Each refusal must give
// exactly one complaint, and the size is asserted first because the next line indexes the list.
TEST_F(SettingsFile, MissingIsSilentAndUnreadableIsOneLine)
{
    // A path that leads nowhere and no path at all are both normal: neither may produce a
    // complaint.
    EXPECT_TRUE(app::load_settings(dir_ / "none.conf").complaints.empty());
    EXPECT_TRUE(app::load_settings(std::nullopt).complaints.empty());
    // The directory itself is passed as the settings file, a path that exists but is no regular
    // file.
    const app::Settings dir = app::load_settings(dir_);
    ASSERT_EQ(dir.complaints.size(), 1u);
    EXPECT_EQ(dir.complaints[0], dir_.string() + ": not a regular file; playing with the DOS keys");

    // With its newline the file is 70,001 bytes, above 64 KiB (65,536). The temporary stream is
    // closed at the end of the statement, so the contents are on disk before load_settings opens
    // the file.
    std::ofstream(dir_ / "big.conf") << std::string(70'000, ';') << '\n';
    const app::Settings big = app::load_settings(dir_ / "big.conf");
    ASSERT_EQ(big.complaints.size(), 1u);
    // Only the phrase is looked for, which leaves the rest of this message free to change.
    EXPECT_NE(big.complaints[0].find("too large"), std::string::npos);

    // a regular file whose read fails (its first page is no memory of ours): said, not taken for an empty file
    const app::Settings unread = app::load_settings("/proc/self/mem");
    ASSERT_EQ(unread.complaints.size(), 1u);
    // "Input/output error" is the system's text for EIO, so the complaint has to carry the reason
    // of the failed read.
    EXPECT_EQ(unread.complaints[0], "/proc/self/mem: cannot be read: Input/output error; playing with the DOS keys");

    std::ofstream(dir_ / "good.conf") << "left = Left\nvolume = 40\n";
    const app::Settings good = app::load_settings(dir_ / "good.conf");
    EXPECT_TRUE(good.complaints.empty());
    // One extra key, Left; the DOS keys are not counted in this list.
    EXPECT_EQ(good.keys.size(), 1u);
    EXPECT_EQ(good.volume, 40);

    // the largest file taken, its last line without a newline
    std::ofstream(dir_ / "full.conf") << std::string(64 * 1024 - 12, ';') << "\nvolume = 7";
    // 65,524 semicolons and the 11 bytes after them make 65,535, one less than 64 KiB. The first
    // line is far over the length limit for a setting but is a comment, so no complaint is due,
    // and the volume must be read although the file ends right after the 7.
    const app::Settings full = app::load_settings(dir_ / "full.conf");
    EXPECT_TRUE(full.complaints.empty());
    EXPECT_EQ(full.volume, 7);
}

}  // namespace
