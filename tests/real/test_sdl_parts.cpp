// The SDL PC's parts that need no display: the key table, the typematic, port
// 3DAh on a host that oversleeps, the audio stream's clock, the text screen and
// the data file lookup.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "app/data_dir.h"
#include "machine/sdl/keymap.h"
#include "machine/sdl/retrace_watch.h"
#include "machine/sdl/stream_clock.h"
#include "machine/sdl/text_screen.h"
#include "machine/sdl/typematic.h"

namespace sdl = machine::sdl;
using machine::Keystroke;

namespace {

sdl::Modifiers mods(const char* which)
{
    std::string s = which;
    sdl::Modifiers m;
    m.shift = s.find("shift") != std::string::npos;
    m.ctrl = s.find("ctrl") != std::string::npos;
    m.alt = s.find("alt ") != std::string::npos || s == "alt";
    m.altgr = s.find("altgr") != std::string::npos;
    m.caps_lock = s.find("caps") != std::string::npos;
    m.num_lock = s.find("num") != std::string::npos;
    return m;
}

struct KeyCase {
    SDL_Scancode key;
    const char* mods;
    int ascii, scan;  // ascii -1: no keystroke
};

class KeyTable : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, GivesTheNordicCodePage437Keystroke)
{
    const KeyCase& c = GetParam();
    auto got = sdl::pc_keystroke(c.key, mods(c.mods));
    if (c.ascii < 0) {
        EXPECT_FALSE(got.has_value());
        return;
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, (Keystroke{static_cast<std::uint8_t>(c.ascii), static_cast<std::uint8_t>(c.scan)}));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    testing::Values(
        // the turn keys and their capitals (which the game ignores)
        KeyCase{SDL_SCANCODE_Q, "", 113, 0x10}, KeyCase{SDL_SCANCODE_Q, "shift", 81, 0x10},
        KeyCase{SDL_SCANCODE_Q, "caps", 81, 0x10}, KeyCase{SDL_SCANCODE_Q, "caps shift", 113, 0x10},
        KeyCase{SDL_SCANCODE_LEFTBRACKET, "", 134, 0x1A}, KeyCase{SDL_SCANCODE_LEFTBRACKET, "shift", 143, 0x1A},
        KeyCase{SDL_SCANCODE_LEFTBRACKET, "caps", 143, 0x1A},
        // the other Nordic letters, right of L
        KeyCase{SDL_SCANCODE_SEMICOLON, "", 148, 0x27}, KeyCase{SDL_SCANCODE_SEMICOLON, "shift", 153, 0x27},
        KeyCase{SDL_SCANCODE_APOSTROPHE, "", 132, 0x28}, KeyCase{SDL_SCANCODE_APOSTROPHE, "shift", 142, 0x28},
        // control keys
        KeyCase{SDL_SCANCODE_ESCAPE, "", 27, 0x01}, KeyCase{SDL_SCANCODE_RETURN, "", 13, 0x1C},
        KeyCase{SDL_SCANCODE_BACKSPACE, "", 8, 0x0E}, KeyCase{SDL_SCANCODE_Q, "ctrl", 17, 0x10},
        // extended keys: 0, then the scan code
        KeyCase{SDL_SCANCODE_F1, "", 0, 0x3B}, KeyCase{SDL_SCANCODE_F12, "", 0, 0x86},
        KeyCase{SDL_SCANCODE_F10, "alt", 0, 0x71}, KeyCase{SDL_SCANCODE_F1, "shift", 0, 0x54},
        KeyCase{SDL_SCANCODE_F11, "ctrl", 0, 0x89}, KeyCase{SDL_SCANCODE_UP, "", 0, 0x48},
        KeyCase{SDL_SCANCODE_LEFT, "", 0, 0x4B}, KeyCase{SDL_SCANCODE_RIGHT, "", 0, 0x4D},
        KeyCase{SDL_SCANCODE_DOWN, "", 0, 0x50}, KeyCase{SDL_SCANCODE_INSERT, "", 0, 0x52},
        KeyCase{SDL_SCANCODE_DELETE, "", 0, 0x53}, KeyCase{SDL_SCANCODE_HOME, "", 0, 0x47},
        KeyCase{SDL_SCANCODE_END, "", 0, 0x4F}, KeyCase{SDL_SCANCODE_PAGEUP, "", 0, 0x49},
        KeyCase{SDL_SCANCODE_PAGEDOWN, "", 0, 0x51}, KeyCase{SDL_SCANCODE_LEFT, "ctrl", 0, 0x73},
        KeyCase{SDL_SCANCODE_Q, "alt", 0, 0x10}, KeyCase{SDL_SCANCODE_1, "alt", 0, 0x78},
        // the keypad follows Num Lock
        KeyCase{SDL_SCANCODE_KP_8, "num", '8', 0x48}, KeyCase{SDL_SCANCODE_KP_8, "", 0, 0x48},
        // AltGr's third level, the number row's shifted signs
        KeyCase{SDL_SCANCODE_2, "altgr", '@', 0x03}, KeyCase{SDL_SCANCODE_7, "shift", '/', 0x08},
        KeyCase{SDL_SCANCODE_MINUS, "", '+', 0x0C}, KeyCase{SDL_SCANCODE_NONUSBACKSLASH, "shift", '>', 0x56},
        // nothing: modifiers alone, dead keys, a key the PC does not have
        KeyCase{SDL_SCANCODE_LSHIFT, "", -1, 0}, KeyCase{SDL_SCANCODE_CAPSLOCK, "", -1, 0},
        KeyCase{SDL_SCANCODE_RIGHTBRACKET, "", -1, 0}, KeyCase{SDL_SCANCODE_F13, "", -1, 0}),
    [](const testing::TestParamInfo<KeyCase>& info) {
        std::string name = std::to_string(info.index) + "_" + SDL_GetScancodeName(info.param.key) + "_" + info.param.mods;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(KeyModifiers, RightAltIsAltGrAndLeftAltIsAlt)
{
    EXPECT_TRUE(sdl::modifiers_from(KMOD_RALT).altgr);
    EXPECT_FALSE(sdl::modifiers_from(KMOD_RALT).alt);
    EXPECT_TRUE(sdl::modifiers_from(KMOD_LALT).alt);
    EXPECT_TRUE(sdl::modifiers_from(KMOD_CAPS).caps_lock);
}

// --- typematic ---

constexpr std::int64_t ms = 1'000'000;

int repeats_by(sdl::Typematic& t, std::int64_t until, std::int64_t step)
{
    int n = 0;
    for (std::int64_t now = 0; now <= until; now += step)
        t.run_due(now, [&](int) { ++n; });
    return n;
}

TEST(Typematic, RepeatsAfterHalfASecondThenAbout11ASecond)
{
    sdl::Typematic t;
    t.press(SDL_SCANCODE_Q, 0);
    EXPECT_EQ(repeats_by(t, 499 * ms, ms), 0);
    sdl::Typematic u;
    u.press(SDL_SCANCODE_Q, 0);
    // 500 ms, then one each 91.7 ms: 1 + 10 repeats by 1,417 ms, 1 + 10.9 per further second
    EXPECT_EQ(repeats_by(u, 1418 * ms, ms), 11);
    sdl::Typematic v;
    v.press(SDL_SCANCODE_Q, 0);
    EXPECT_EQ(repeats_by(v, 10'500 * ms, ms), 110);
}

TEST(Typematic, OnlyTheLastKeyDownRepeatsAndReleaseStopsIt)
{
    sdl::Typematic t;
    std::vector<int> keys;
    t.press(SDL_SCANCODE_Q, 0);
    t.press(SDL_SCANCODE_LEFTBRACKET, 300 * ms);
    t.release(SDL_SCANCODE_Q);  // the older key's release changes nothing
    t.run_due(800 * ms, [&](int k) { keys.push_back(k); });
    EXPECT_EQ(keys, std::vector<int>{SDL_SCANCODE_LEFTBRACKET});
    t.release(SDL_SCANCODE_LEFTBRACKET);
    t.run_due(5'000 * ms, [&](int k) { keys.push_back(k); });
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_EQ(t.next_ns(), -1);
}

TEST(Typematic, AStalledLoopDoesNotFireABurst)
{
    sdl::Typematic t;
    t.press(SDL_SCANCODE_Q, 0);
    int n = 0;
    t.run_due(5'000 * ms, [&](int) { ++n; });
    EXPECT_EQ(n, 1);
}

// --- port 3DAh ---

using machine::vga::period_ns;
using machine::vga::retrace_ns;

TEST(RetraceWatch, SeesEachRetraceBeginOnceWhenPolledFinely)
{
    sdl::RetraceWatch w;
    int began = 0;
    for (std::int64_t t = 100'000; t < 1'000'000'000; t += 10'000)  // every 10 us for a second, past the first
        began += w.read(t).began;
    EXPECT_EQ(began, 70);
}

TEST(RetraceWatch, ARetraceOversleptByThePollIsStillSeen)
{
    sdl::RetraceWatch w;
    std::int64_t start = 5 * period_ns;
    EXPECT_FALSE(w.read(start - 200'000).retrace);
    auto r = w.read(start + retrace_ns + 300'000);  // woke 300 us after the retrace had ended
    EXPECT_TRUE(r.retrace);
    EXPECT_TRUE(r.began);
    EXPECT_EQ(r.started_ns, start);
    auto next = w.read(start + retrace_ns + 310'000);  // and then it is over
    EXPECT_FALSE(next.retrace);
    EXPECT_FALSE(next.began);
}

TEST(RetraceWatch, AReadLongAfterTheLastOneTellsTheTruth)
{
    sdl::RetraceWatch w;
    EXPECT_TRUE(w.read(3 * period_ns + 10'000).began);
    EXPECT_FALSE(w.read(3 * period_ns + 69 * ms).retrace);  // after the frame's delay: mid-period
}

TEST(RetraceWatch, PolledEveryMillisecondTheFramesStillLastFivePeriods)
{
    // waitretrace, delay(69), and polls 1 ms apart: the host's sleeps never lose a retrace.
    sdl::RetraceWatch w;
    std::int64_t t = 0;
    std::vector<std::int64_t> starts;
    for (int frame = 0; frame < 20; ++frame) {
        while (w.read(t).retrace)
            t += ms;
        for (;;) {
            auto r = w.read(t);
            if (r.began) {
                starts.push_back(r.started_ns);
                break;
            }
            t += ms;
        }
        t = starts.back() + 69 * ms;
    }
    for (std::size_t i = 1; i < starts.size(); ++i)
        EXPECT_EQ(starts[i] - starts[i - 1], 5 * period_ns);
}

// --- the audio stream's clock ---

constexpr int rate = 48000;

TEST(StreamClock, ANoteLastsItsTimeToTheSampleOnASteadyDevice)
{
    sdl::StreamClock c(rate, 0);
    std::int64_t first = 0;
    for (int block = 0; block < 200; ++block) {
        std::int64_t jitter = (block % 3 - 1) * 700'000;  // callbacks up to 0.7 ms early or late
        c.on_block(first, block * 10 * ms + jitter);
        first += 480;
    }
    double on = c.sample_at(2'000 * ms + 123'456), off = c.sample_at(2'100 * ms + 123'456);
    EXPECT_NEAR(off - on, 4800.0, 1.0);
}

TEST(StreamClock, FollowsADeviceThatRunsFastAndResyncsAfterAStall)
{
    sdl::StreamClock c(rate, 0);
    std::int64_t first = 0, t = 0;
    for (int block = 0; block < 500; ++block, first += 480, t += 9'900'000)  // 1% fast
        c.on_block(first, t);
    // the mapping keeps within 6 ms of where the device really is
    EXPECT_NEAR(c.sample_at(t - 9'900'000), static_cast<double>(first - 480), 0.006 * rate);
    t += 500 * ms;  // the device stalled for half a second
    c.on_block(first, t);
    EXPECT_NEAR(c.sample_at(t), static_cast<double>(first), 1.0);
}

// --- the text screen ---

TEST(TextScreen, PrintsAtTheCursorAndScrollsAtTheBottom)
{
    sdl::TextScreen s;
    s.clear();
    s.write("Your Score: 3\n");
    EXPECT_EQ(s.at(0, 0).ch, 'Y');
    EXPECT_EQ(s.at(0, 12).ch, '3');
    EXPECT_EQ(s.at(0, 12).attr, 7);
    EXPECT_EQ(s.cursor_row(), 1);
    EXPECT_EQ(s.cursor_column(), 0);
    s.write("a\tb\bc");
    EXPECT_EQ(s.at(1, 8).ch, 'c');
    for (int i = 0; i < 24; ++i)
        s.write("x\n");
    EXPECT_EQ(s.at(0, 0).ch, 'a');  // the score line scrolled off the top
    EXPECT_EQ(s.cursor_row(), 24);
}

TEST(TextScreen, ColourSevenIsDacRegisterSevenAndLineGraphicsFillTheNinthDot)
{
    sdl::TextScreen s;
    s.clear();
    s.write("\xDB\xC4H");  // a full block, a horizontal line, a letter
    machine::Dac dac = machine::default_text_dac();
    dac[7] = {63, 31, 0};  // where the fade-in leaves it
    std::vector<std::uint32_t> px(sdl::TextScreen::width * sdl::TextScreen::height);
    s.render(dac, false, px.data());
    auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y * sdl::TextScreen::width + x)]; };
    constexpr std::uint32_t orange = 0xFFFF7D00u, black = 0xFF000000u;  // (31 * 255 + 31) / 63 = 125
    int line_rows = 0;
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(at(8, y), orange);        // the block fills its 9th dot too
        EXPECT_EQ(at(17, y), at(16, y));    // the line continues into its 9th dot
        line_rows += at(16, y) == orange;
        EXPECT_EQ(at(26, y), black);        // a letter's 9th dot is background
    }
    EXPECT_GT(line_rows, 0);
    EXPECT_EQ(at(400, 200), black);
}

TEST(TextScreen, TheCursorIsAnUnderlineInItsCellsColour)
{
    sdl::TextScreen s;
    s.clear();
    machine::Dac dac = machine::default_text_dac();
    std::vector<std::uint32_t> px(sdl::TextScreen::width * sdl::TextScreen::height);
    s.render(dac, true, px.data());
    EXPECT_EQ(px[13 * sdl::TextScreen::width + 4], 0xFFAAAAAAu);  // grey (42, 42, 42)
    EXPECT_EQ(px[12 * sdl::TextScreen::width + 4], 0xFF000000u);
}

// --- the data file lookup ---

class DataLookup : public testing::Test {
protected:
    void SetUp() override
    {
        root_ = std::filesystem::temp_directory_path() / ("snake-lookup-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        for (const char* d : {"a", "b", "c"})
            std::filesystem::create_directories(root_ / d);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    void put(const char* dir, const char* name) { std::ofstream(root_ / dir / name) << "data"; }
    std::vector<std::filesystem::path> dirs() { return {root_ / "a", root_ / "b", root_ / "c"}; }
    std::filesystem::path root_;
};

TEST_F(DataLookup, TakesTheFirstDirectoryThatHoldsEitherFile)
{
    put("b", "tovkel01.dat");
    put("b", "tovkel02.dat");
    put("c", "tovkel01.dat");
    put("c", "tovkel02.dat");
    app::DataDir d = app::find_data_dir(dirs());
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.dir, root_ / "b");
}

TEST_F(DataLookup, AMissingOrUnreadableFileIsNamedWithItsDirectory)
{
    put("a", "tovkel02.dat");
    put("b", "tovkel01.dat");
    put("b", "tovkel02.dat");
    app::DataDir d = app::find_data_dir(dirs());
    EXPECT_TRUE(d.dir.empty());
    EXPECT_NE(d.error.find("tovkel01.dat"), std::string::npos) << d.error;
    EXPECT_NE(d.error.find((root_ / "a").string()), std::string::npos) << d.error;

    std::filesystem::create_directory(root_ / "c" / "tovkel02.dat");  // there, but not a file
    put("c", "tovkel01.dat");
    app::DataDir e = app::find_data_dir({root_ / "c"});
    EXPECT_NE(e.error.find("tovkel02.dat in " + (root_ / "c").string()), std::string::npos) << e.error;
}

TEST_F(DataLookup, NowhereListsEveryDirectoryLookedIn)
{
    app::DataDir d = app::find_data_dir(dirs());
    for (const char* dir : {"a", "b", "c"})
        EXPECT_NE(d.error.find((root_ / dir).string()), std::string::npos) << d.error;
}

}  // namespace
