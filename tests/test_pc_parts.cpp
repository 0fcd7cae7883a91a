// The backends' shared parts: the key table, the typematic, port 3DAh on a
// host that oversleeps, the audio stream's clock and the text screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "host_time.h"
#include "machine/common/keymap.h"
#include "machine/common/picture.h"
#include "machine/common/retrace_watch.h"
#include "machine/common/stream_clock.h"
#include "machine/common/text_screen.h"
#include "machine/common/typematic.h"

using machine::KeyUsage;
using machine::Keystroke;

namespace {

machine::Modifiers mods(const char* which)
{
    std::string s = which;
    machine::Modifiers m;
    m.shift = s.find("shift") != std::string::npos;
    m.ctrl = s.find("ctrl") != std::string::npos;
    m.alt = s.find("alt ") != std::string::npos || s == "alt";
    m.altgr = s.find("altgr") != std::string::npos;
    m.caps_lock = s.find("caps") != std::string::npos;
    m.num_lock = s.find("num") != std::string::npos;
    return m;
}

#define K(name) KeyUsage::name, #name

struct KeyCase {
    KeyUsage key;
    const char* key_name;
    const char* mods;
    int ascii, scan;  // ascii -1: no keystroke
};

void PrintTo(const KeyCase& c, std::ostream* out)
{
    *out << c.key_name << (*c.mods ? " with " : "") << c.mods;
    if (c.ascii < 0)
        *out << ": no keystroke";
    else
        *out << ": ascii " << c.ascii << ", scan " << c.scan;
}

class KeyTable : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, GivesTheNordicCodePage437Keystroke)
{
    const KeyCase& c = GetParam();
    auto got = machine::pc_keystroke(c.key, mods(c.mods));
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
        KeyCase{K(q), "", 113, 0x10}, KeyCase{K(q), "shift", 81, 0x10}, KeyCase{K(q), "caps", 81, 0x10},
        KeyCase{K(q), "caps shift", 113, 0x10}, KeyCase{K(leftbracket), "", 134, 0x1A},
        KeyCase{K(leftbracket), "shift", 143, 0x1A}, KeyCase{K(leftbracket), "caps", 143, 0x1A},
        // the other Nordic letters, right of L
        KeyCase{K(semicolon), "", 148, 0x27}, KeyCase{K(semicolon), "shift", 153, 0x27},
        KeyCase{K(apostrophe), "", 132, 0x28}, KeyCase{K(apostrophe), "shift", 142, 0x28},
        // control keys
        KeyCase{K(escape), "", 27, 0x01}, KeyCase{K(return_key), "", 13, 0x1C}, KeyCase{K(backspace), "", 8, 0x0E},
        KeyCase{K(q), "ctrl", 17, 0x10},
        // extended keys: 0, then the scan code
        KeyCase{K(f1), "", 0, 0x3B}, KeyCase{K(f12), "", 0, 0x86}, KeyCase{K(f10), "alt", 0, 0x71},
        KeyCase{K(f1), "shift", 0, 0x54}, KeyCase{K(f11), "ctrl", 0, 0x89}, KeyCase{K(up), "", 0, 0x48},
        KeyCase{K(left), "", 0, 0x4B}, KeyCase{K(right), "", 0, 0x4D}, KeyCase{K(down), "", 0, 0x50},
        KeyCase{K(insert), "", 0, 0x52}, KeyCase{K(delete_key), "", 0, 0x53}, KeyCase{K(home), "", 0, 0x47},
        KeyCase{K(end), "", 0, 0x4F}, KeyCase{K(pageup), "", 0, 0x49}, KeyCase{K(pagedown), "", 0, 0x51},
        KeyCase{K(left), "ctrl", 0, 0x73}, KeyCase{K(q), "alt", 0, 0x10}, KeyCase{K(d1), "alt", 0, 0x78},
        // the keypad follows Num Lock
        KeyCase{K(kp_8), "num", '8', 0x48}, KeyCase{K(kp_8), "", 0, 0x48},
        // AltGr's third level, the number row's shifted signs
        KeyCase{K(d2), "altgr", '@', 0x03}, KeyCase{K(d7), "shift", '/', 0x08}, KeyCase{K(minus), "", '+', 0x0C},
        KeyCase{K(nonusbackslash), "shift", '>', 0x56},
        // nothing: modifiers alone, dead keys, a key the PC does not have
        KeyCase{K(lshift), "", -1, 0}, KeyCase{K(capslock), "", -1, 0}, KeyCase{K(rightbracket), "", -1, 0},
        KeyCase{K(f13), "", -1, 0}),
    [](const testing::TestParamInfo<KeyCase>& info) {
        std::string name = std::string(info.param.key_name) + (*info.param.mods ? "_with_" : "") + info.param.mods;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });
#undef K  // the table's own, not for the files after this one in a unity batch

// --- typematic ---

using host_time::ms;
constexpr int key_q = static_cast<int>(KeyUsage::q);
constexpr int key_aring = static_cast<int>(KeyUsage::leftbracket);

int repeats_by(machine::Typematic& t, std::int64_t until, std::int64_t step)
{
    int n = 0;
    for (std::int64_t now = 0; now <= until; now += step)
        t.run_due(now, [&](int) { ++n; });
    return n;
}

TEST(Typematic, RepeatsAfterHalfASecondThenAbout11ASecond)
{
    machine::Typematic t;
    t.press(key_q, 0);
    EXPECT_EQ(repeats_by(t, 499 * ms, ms), 0);
    machine::Typematic u;
    u.press(key_q, 0);
    // 500 ms, then one each 91.7 ms: 1 + 10 repeats by 1,417 ms, 1 + 10.9 per further second
    EXPECT_EQ(repeats_by(u, 1418 * ms, ms), 11);
    machine::Typematic v;
    v.press(key_q, 0);
    EXPECT_EQ(repeats_by(v, 10'500 * ms, ms), 110);
}

TEST(Typematic, OnlyTheLastKeyDownRepeatsAndReleaseStopsIt)
{
    machine::Typematic t;
    std::vector<int> keys;
    t.press(key_q, 0);
    t.press(key_aring, 300 * ms);
    t.release(key_q);  // the older key's release changes nothing
    t.run_due(800 * ms, [&](int k) { keys.push_back(k); });
    EXPECT_EQ(keys, std::vector<int>{key_aring});
    t.release(key_aring);
    t.run_due(5'000 * ms, [&](int k) { keys.push_back(k); });
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_EQ(t.next_ns(), -1);
}

TEST(Typematic, AStalledLoopDoesNotFireABurst)
{
    machine::Typematic t;
    t.press(key_q, 0);
    int n = 0;
    t.run_due(5'000 * ms, [&](int) { ++n; });
    EXPECT_EQ(n, 1);
}

// --- port 3DAh ---

using machine::vga::period_ns;
using machine::vga::retrace_ns;

TEST(RetraceWatch, SeesEachRetraceBeginOnceWhenPolledFinely)
{
    machine::RetraceWatch w;
    int began = 0;
    for (std::int64_t t = 100'000; t < 1'000'000'000; t += 10'000)  // every 10 us for a second, past the first
        began += w.read(t).began;
    EXPECT_EQ(began, 70);
}

TEST(RetraceWatch, ARetraceOversleptByThePollIsStillSeen)
{
    machine::RetraceWatch w;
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
    machine::RetraceWatch w;
    EXPECT_TRUE(w.read(3 * period_ns + 10'000).began);
    EXPECT_FALSE(w.read(3 * period_ns + 69 * ms).retrace);  // after the frame's delay: mid-period
}

TEST(RetraceWatch, PolledEveryMillisecondTheFramesStillLastFivePeriods)
{
    // waitretrace, delay(69), and polls 1 ms apart: the host's sleeps never lose a retrace.
    machine::RetraceWatch w;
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

constexpr int stream_rate = 48000;  // the device's samples a second

TEST(StreamClock, ANoteLastsItsTimeToTheSampleOnASteadyDevice)
{
    machine::StreamClock c(stream_rate, 0);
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
    machine::StreamClock c(stream_rate, 0);
    std::int64_t first = 0, t = 0;
    for (int block = 0; block < 500; ++block, first += 480, t += 9'900'000)  // 1% fast
        c.on_block(first, t);
    // the mapping keeps within 6 ms of where the device really is
    EXPECT_NEAR(c.sample_at(t - 9'900'000), static_cast<double>(first - 480), 0.006 * stream_rate);
    t += 500 * ms;  // the device stalled for half a second
    c.on_block(first, t);
    EXPECT_NEAR(c.sample_at(t), static_cast<double>(first), 1.0);
}

// --- the text screen ---

TEST(TextScreen, PrintsAtTheCursorAndScrollsAtTheBottom)
{
    machine::TextScreen s;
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
    machine::TextScreen s;
    s.clear();
    s.write("\xDB\xC4H");  // a full block, a horizontal line, a letter
    machine::Dac dac = machine::default_text_dac();
    dac[7] = {63, 31, 0};  // where the fade-in leaves it
    std::vector<std::uint32_t> px(machine::TextScreen::width * machine::TextScreen::height);
    s.render(machine::colours_of(dac, machine::argb8888), false, px.data(), machine::TextScreen::width);
    auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y * machine::TextScreen::width + x)]; };
    constexpr std::uint32_t orange = 0xFFFF7D00u, black = 0xFF000000u;  // (31 * 255 + 31) / 63 = 125
    int line_rows = 0;
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(at(8, y), orange);      // the block fills its 9th dot too
        EXPECT_EQ(at(17, y), at(16, y));  // the line continues into its 9th dot
        line_rows += at(16, y) == orange;
        EXPECT_EQ(at(26, y), black);  // a letter's 9th dot is background
    }
    EXPECT_GT(line_rows, 0);
    EXPECT_EQ(at(400, 200), black);
}

TEST(TextScreen, TheCursorIsAnUnderlineInItsCellsColour)
{
    machine::TextScreen s;
    s.clear();
    machine::Dac dac = machine::default_text_dac();
    std::vector<std::uint32_t> px(machine::TextScreen::width * machine::TextScreen::height);
    s.render(machine::colours_of(dac, machine::argb8888), true, px.data(), machine::TextScreen::width);
    EXPECT_EQ(px[13 * machine::TextScreen::width + 4], 0xFFAAAAAAu);  // grey (42, 42, 42)
    EXPECT_EQ(px[12 * machine::TextScreen::width + 4], 0xFF000000u);
}

TEST(TextScreen, ARowOfCellsAloneIsDrawnAsInTheWholeScreen)
{
    using machine::TextScreen;
    TextScreen s;
    s.clear();
    for (int i = 0; i < 30; ++i)
        s.write("\xC4\xDB row after row of text\n");
    s.write("the cursor ends here");
    const auto colours = machine::colours_of(machine::default_text_dac(), machine::argb8888);
    std::vector<std::uint32_t> whole(TextScreen::width * TextScreen::height);
    s.render(colours, true, whole.data(), TextScreen::width);
    constexpr int band = TextScreen::width * TextScreen::cell_height;
    for (int row = 0; row < TextScreen::rows; ++row) {
        std::vector<std::uint32_t> alone(band + 1, 0x12345678u);  // one pixel past it, left alone
        s.render(colours, true, alone.data(), TextScreen::width, row, row + 1);
        ASSERT_TRUE(std::equal(alone.begin(), alone.begin() + band, whole.begin() + row * band)) << "row " << row;
        EXPECT_EQ(alone[band], 0x12345678u);
    }
}

}  // namespace
