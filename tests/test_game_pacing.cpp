// Whole games about time and sound: the fades, the five-retrace frame with its
// click, the eat tone, and the end jingle before the score line.
#include <gtest/gtest.h>

#include "fixture.h"
#include "machine/common/vga_timing.h"

namespace {

using fixture::Game;
using machine::HeadlessPc;
using Kind = HeadlessPc::Kind;
namespace keys = machine::keys;

constexpr std::int64_t ms = 1'000'000;

// The divisors of the game's tones: 1,193,181 / f.
constexpr int hz400 = 2982, hz2000 = 596, hz800 = 1491, hz650 = 1835;

// An event's one number: the mode, the register, the divisor or the ms.
int value(const HeadlessPc::Event& e)
{
    switch (e.kind) {
    case Kind::mode:
        return e.mode;
    case Kind::dac:
        return e.reg;
    case Kind::sound:
        return e.divisor;
    case Kind::delay:
        return e.ms;
    default:
        return 0;
    }
}

// Events as (kind, value) with times relative to the first, for comparing stretches of the log.
struct Step {
    Kind kind;
    int value;
    std::int64_t at;
    friend bool operator==(const Step&, const Step&) = default;
};
std::ostream& operator<<(std::ostream& out, const Step& s)
{
    return out << "{kind " << static_cast<int>(s.kind) << ", " << s.value << ", at " << s.at << " ns}";
}

std::vector<Step> steps(const std::vector<HeadlessPc::Event>& log, std::size_t from, std::size_t to)
{
    std::vector<Step> out;
    for (std::size_t i = from; i < to && i < log.size(); ++i)
        out.push_back({log[i].kind, value(log[i]), log[i].time_ns - log[from].time_ns});
    return out;
}

// Index of the first event of the kind at or after from (log size if none).
std::size_t find(const std::vector<HeadlessPc::Event>& log, Kind kind, int v, std::size_t from = 0)
{
    for (std::size_t i = from; i < log.size(); ++i)
        if (log[i].kind == kind && (kind == Kind::nosound || value(log[i]) == v))
            return i;
    return log.size();
}

TEST(GamePacing, TheFadesWriteRegisterSevenSixtyFourTimesEachAroundTheGame)
{
    Game g;
    g.random_script = fixture::quiet(200, 160).still(1);
    g.press(1, keys::esc);
    g.run();
    const auto& log = g.pc.log();

    // The fade out is the very first thing, before the picture's mode set.
    ASSERT_GE(log.size(), 129u);
    for (int n = 0; n < 64; ++n) {
        const auto& dac = log[static_cast<std::size_t>(2 * n)];
        const auto& wait = log[static_cast<std::size_t>(2 * n + 1)];
        const int q = 63 - n;
        EXPECT_TRUE(dac.kind == Kind::dac && dac.reg == 7 && dac.red == q && dac.green == q && dac.blue == q)
            << "step " << n;
        EXPECT_TRUE(wait.kind == Kind::delay && wait.ms == 10) << "step " << n;
    }
    EXPECT_TRUE(log[128].kind == Kind::mode && log[128].mode == machine::mode_graphics);
    EXPECT_EQ(log[128].time_ns, 640 * ms);

    // The fade in is the very last thing, after the score line.
    const std::size_t text = find(log, Kind::text, 0);
    ASSERT_EQ(log.size(), text + 1 + 128);
    EXPECT_TRUE(log[text - 1].kind == Kind::mode && log[text - 1].mode == machine::mode_text);
    for (int q = 0; q < 64; ++q) {
        const auto& dac = log[text + 1 + static_cast<std::size_t>(2 * q)];
        const auto& wait = log[text + 2 + static_cast<std::size_t>(2 * q)];
        EXPECT_TRUE(dac.kind == Kind::dac && dac.reg == 7 && dac.red == q && dac.green == q / 2 && dac.blue == 0)
            << "step " << q;
        EXPECT_TRUE(wait.kind == Kind::delay && wait.ms == 5) << "step " << q;
    }
    EXPECT_EQ(g.pc.dac()[7], (machine::Rgb{63, 31, 0}));
}

TEST(GamePacing, StartUpLoadsThePaletteAndDrawsNothingTimedBeforeTheFirstFrame)
{
    Game g;
    g.random_script = fixture::quiet(200, 160).still(1);
    g.press(1, keys::esc);
    g.run();
    const auto& log = g.pc.log();

    // After the mode set: registers 0..254 once each, in order, then frame 1's delay.
    for (int reg = 0; reg < 255; ++reg) {
        const auto& e = log.at(static_cast<std::size_t>(129 + reg));
        EXPECT_TRUE(e.kind == Kind::dac && e.reg == reg) << "register " << reg;
    }
    const auto& first = log.at(129 + 255);
    EXPECT_TRUE(first.kind == Kind::delay && first.ms == 69);
    EXPECT_TRUE(machine::vga::in_retrace(first.time_ns));
    EXPECT_LT(first.time_ns, 640 * ms + machine::vga::period_ns + machine::vga::retrace_ns);
}

TEST(GamePacing, EveryFrameIsFiveRetracePeriodsEndingInAClickAndTheEatToneRunsIntoIt)
{
    Game g;
    g.random_script = fixture::quiet(40, 104).still(4).cell(200, 160).still(6);  // money eaten in frame 4
    g.press(10, keys::esc);
    std::vector<std::int64_t> retraces;
    g.each_frame = [&](int, const HeadlessPc& m) { retraces.push_back(m.virtual_ns()); };
    g.run();
    ASSERT_EQ(g.frame_count(), 10);
    const auto& log = g.pc.log();

    std::size_t at = find(log, Kind::delay, 69);
    for (int k = 1; k <= 10; ++k) {
        ASSERT_LT(at, log.size()) << "frame " << k;
        // The retrace starts, then 69 ms, then the click: sound(400) and at once nosound.
        EXPECT_TRUE(machine::vga::in_retrace(log[at].time_ns)) << "frame " << k;
        EXPECT_LT(log[at].time_ns - retraces[static_cast<std::size_t>(k - 1)], machine::vga::retrace_ns)
            << "frame " << k;
        EXPECT_EQ(steps(log, at, at + 3),
                  (std::vector<Step>{{Kind::delay, 69, 0}, {Kind::sound, hz400, 69 * ms}, {Kind::nosound, 0, 69 * ms}}))
            << "frame " << k;
        if (k > 1) {
            EXPECT_EQ(retraces[static_cast<std::size_t>(k - 1)] - retraces[static_cast<std::size_t>(k - 2)],
                      5 * machine::vga::period_ns)
                << "frame " << k;
        }
        // Up to the next frame's delay lies the next frame's work: only the eat
        // frame (4) logs anything there, its tone, switched on before its retrace.
        const std::size_t next = k < 10 ? find(log, Kind::delay, 69, at + 1) : find(log, Kind::delay, 100, at + 1);
        std::vector<Step> between = steps(log, at + 3, next);
        if (k == 3) {
            ASSERT_EQ(between.size(), 1u);
            EXPECT_EQ(between[0].kind, Kind::sound);
            EXPECT_EQ(between[0].value, hz2000);
            EXPECT_LT(log[at + 3].time_ns, retraces[3]);
        } else {
            EXPECT_TRUE(between.empty()) << "after frame " << k;
        }
        at = next;
    }
    EXPECT_EQ(g.score(), 1);
}

TEST(GamePacing, TheEndJinglePlaysInOrderThenTextModeAndTheScoreLine)
{
    Game g;
    g.picture.set(20, 108, 50);  // two moneys eaten on the way, then the wall
    g.picture.set(28, 108, 53);
    g.random_script = fixture::quiet(200, 160).still(1).cell(208, 160).still(1).cell(216, 160).still(36);
    g.run();
    ASSERT_EQ(g.frame_count(), 38);
    const auto& log = g.pc.log();

    const std::size_t last_click = find(log, Kind::delay, 100) - 1;
    ASSERT_EQ(log[last_click].kind, Kind::nosound);
    const std::vector<Step> want = {
        {Kind::nosound, 0, 0},          {Kind::delay, 100, 0},          {Kind::sound, hz800, 100 * ms},
        {Kind::delay, 100, 100 * ms},   {Kind::nosound, 0, 200 * ms},   {Kind::delay, 20, 200 * ms},
        {Kind::sound, hz800, 220 * ms}, {Kind::delay, 100, 220 * ms},   {Kind::nosound, 0, 320 * ms},
        {Kind::delay, 20, 320 * ms},    {Kind::sound, hz650, 340 * ms}, {Kind::delay, 100, 340 * ms},
        {Kind::nosound, 0, 440 * ms},   {Kind::delay, 300, 440 * ms},   {Kind::mode, machine::mode_text, 740 * ms},
        {Kind::text, 0, 740 * ms},
    };
    EXPECT_EQ(steps(log, last_click, last_click + want.size()), want);
    EXPECT_EQ(log.at(last_click + want.size() - 1).text, "Your Score: 2\n");
    EXPECT_EQ(g.pc.console_text(), "Your Score: 2\n");
    EXPECT_EQ(fixture::events(g.pc, Kind::text).size(), 1u);
}

}  // namespace
