// The real-time PC on a host of virtual time: frames at the retraces, a hidden
// span that is no time to the game, the speaker's timeline, keys from any source,
// what a recorder sees, halts (in play and in the game's end), and the player's
// keys (Pause, the extra keys and which keys may be bound) as every host has them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include "boards.h"
#include "host_time.h"
#include "game/game.h"
#include "machine/common/player_keys.h"
#include "machine/common/realtime_pc.h"
#include "machine/common/vga_timing.h"
#include "replay/codec.h"
#include "replay/replay_pc.h"
#include "replay/session.h"

namespace {

using machine::KeyUsage;
using machine::Modifiers;

using host_time::ms;
using host_time::frame_ns;

// Virtual time that moves only by sleeps; things can be made to happen at set
// times, each ending the sleep it falls in, as input does on a real host.
class FakeHost final : public machine::Host {
public:
    std::int64_t now = 1'000 * ms;
    std::multimap<std::int64_t, std::function<void()>> at;  // host time -> what happens
    std::vector<std::int64_t> frames;                       // host times the game's poll saw a retrace
    std::vector<std::int64_t> retraces;                     // and those retraces' numbers on the game's clock
    std::vector<machine::Picture> shown;
    std::vector<std::int64_t> shown_at;
    std::vector<machine::SpeakerChange> changes;
    std::int64_t earliest = 0;
    std::optional<int> halt;
    int silenced = 0;
    int sleeps = 0;
    bool woken = false;

    std::int64_t now_ns() override { return now; }
    void sleep_until(std::int64_t deadline_ns, bool) override
    {
        ++sleeps;
        if (woken) {
            woken = false;
            return;
        }
        if (!at.empty() && at.begin()->first <= deadline_ns) {
            auto [t, happen] = *at.begin();
            at.erase(at.begin());
            now = std::max(now, t);
            happen();
            woken = false;  // this sleep ends here anyway
            return;
        }
        EXPECT_LT(deadline_ns, now + 3'600'000 * ms) << "a sleep nothing would end";
        now = std::max(now, deadline_ns);
    }
    void wake() override { woken = true; }
    void show(const machine::Picture& picture) override
    {
        shown.push_back(picture);
        shown_at.push_back(now);
    }
    void frame_seen(std::int64_t host_ns, std::int64_t retrace_no, int) override
    {
        frames.push_back(host_ns);
        retraces.push_back(retrace_no);
    }
    std::optional<int> halt_requested() override { return halt; }
    std::int64_t speaker_lead_ns() override { return 20 * ms; }
    std::int64_t speaker_earliest_ns() override { return earliest; }
    void speaker(const machine::SpeakerChange& change) override { changes.push_back(change); }
    void silence() override { ++silenced; }
};

class TestPc final : public machine::RealtimePc {
public:
    explicit TestPc(FakeHost& host, std::filesystem::path data_dir = ".")
        : RealtimePc({"C:\\>pengorm", std::move(data_dir)}), host_(host)
    {
        attach(host);
    }

    void randomize() override { seed(20); }  // not the clock's: a test's games come out the same
    void write_text(std::string_view text) override
    {
        RealtimePc::write_text(text);
        printed_at = host_.now;
    }
    std::int64_t printed_at = -1;  // host time the game printed

private:
    FakeHost& host_;
};

// The game's retrace wait: the bit clear, then set.
void waitretrace(machine::Pc& pc)
{
    while (pc.read_input_status() & machine::retrace_bit) {
    }
    while (!(pc.read_input_status() & machine::retrace_bit)) {
    }
}

// One of the game's frames: a change on screen, the retrace, the 69 ms wait, the click.
void frame(machine::Pc& pc, unsigned char colour)
{
    pc.frame_buffer()[0] = colour;
    waitretrace(pc);
    pc.delay(69);
    pc.sound(400);
    pc.nosound();
}

TEST(RealtimePc, FramesComeFiveRetracesApartAndAnUnchangedPictureIsNotHandedOver)
{
    FakeHost host;
    TestPc pc(host);
    pc.set_mode(machine::mode_graphics);
    for (unsigned char c : {1, 2, 3, 3, 4})
        frame(pc, c);
    ASSERT_EQ(host.frames.size(), 5u);
    for (std::size_t i = 1; i < host.frames.size(); ++i) {
        EXPECT_EQ(host.frames[i] - host.frames[i - 1], frame_ns);
        EXPECT_EQ(host.retraces[i] - host.retraces[i - 1], 5);
    }
    // the mode set with the first frame, then one picture a changed frame: none for the repeat of 3
    ASSERT_EQ(host.shown.size(), 4u);
    EXPECT_EQ(host.shown.back().mode, machine::mode_graphics);
    EXPECT_EQ(host.shown.back().pixels[0], 4);
    EXPECT_LT(host.sleeps, 40);  // the polls sleep to the bit's edges; none spins
}

TEST(RealtimePc, AHiddenSpanIsNoTimeToTheGameAndTheSpeakerIsSilentThrough)
{
    FakeHost host;
    TestPc pc(host);
    pc.set_mode(machine::mode_graphics);
    frame(pc, 1);
    pc.sound(2000);  // a tone that sounds across the hidden span
    const std::int64_t hidden_at = host.now + 30 * ms, hidden_ns = 10'000 * ms;
    host.at.emplace(hidden_at, [&] { pc.suspend(); });
    host.at.emplace(hidden_at + hidden_ns, [&] { pc.resume(); });
    for (unsigned char c : {2, 3, 4})
        frame(pc, c);

    ASSERT_EQ(host.frames.size(), 4u);
    EXPECT_EQ(host.frames[1] - host.frames[0], frame_ns);
    EXPECT_EQ(host.frames[2] - host.frames[1], frame_ns + hidden_ns);  // the frame whose delay was hidden
    EXPECT_EQ(host.retraces[2] - host.retraces[1], 5);                 // to the game, five retraces still
    EXPECT_EQ(host.frames[3] - host.frames[2], frame_ns);
    for (std::int64_t t : host.shown_at)
        EXPECT_FALSE(t > hidden_at && t < hidden_at + hidden_ns) << "a picture shown while hidden";
    // the tone: on, off as the span began, on again as it ended, then the clicks
    std::vector<unsigned> divisors;
    for (const auto& c : host.changes)
        divisors.push_back(c.divisor);
    const unsigned tone = 1193181 / 2000, click = 1193181 / 400;
    EXPECT_EQ(divisors, (std::vector<unsigned>{click, 0, tone, 0, tone, click, 0, click, 0, click, 0}));
    EXPECT_EQ(host.changes[3].at_ns, host.changes[2].at_ns);  // silent at once (after what was already due)
    EXPECT_GE(host.changes[4].at_ns, hidden_at + hidden_ns);
}

TEST(RealtimePc, TheClockStandsUntilEveryPauseAskedHasEnded)
{
    using Pause = machine::RealtimePc::Pause;
    FakeHost host;
    TestPc pc(host);
    pc.set_mode(machine::mode_graphics);
    frame(pc, 1);
    // paused by the player, then hidden; seen again while still paused, then unpaused
    const std::int64_t t = host.now + 30 * ms;
    host.at.emplace(t, [&] { pc.suspend(Pause::by_player); });
    host.at.emplace(t + 1000 * ms, [&] { pc.suspend(Pause::unseen); });
    host.at.emplace(t + 2000 * ms, [&] {
        pc.resume(Pause::unseen);
        EXPECT_TRUE(pc.suspended(Pause::by_player));
        EXPECT_FALSE(pc.suspended(Pause::unseen));
    });
    host.at.emplace(t + 5000 * ms, [&] { pc.resume(Pause::by_player); });
    for (unsigned char c : {2, 3, 4})
        frame(pc, c);
    ASSERT_EQ(host.frames.size(), 4u);
    EXPECT_EQ(host.frames[1] - host.frames[0], frame_ns);
    EXPECT_EQ(host.frames[2] - host.frames[1], frame_ns + 5000 * ms);  // the whole span, not the first resume's
    EXPECT_EQ(host.frames[3] - host.frames[2], frame_ns);
    for (std::int64_t s : host.shown_at)
        EXPECT_FALSE(s > t && s < t + 5000 * ms) << "a picture shown while paused";
}

TEST(RealtimePc, SpeakerChangesSoundALeadAfterTheirStampInOrderAndLateOnesAsSoonAsTheyCan)
{
    FakeHost host;
    TestPc pc(host);
    const std::int64_t t0 = host.now;
    pc.sound(1000);
    host.earliest = t0 + 50 * ms;  // the sink has rendered past the lead
    pc.nosound();
    host.earliest = 0;
    pc.sound(500);  // due before the late one sounds: kept after it
    ASSERT_EQ(host.changes.size(), 3u);
    EXPECT_EQ(host.changes[0].at_ns, t0 + 20 * ms);
    EXPECT_FALSE(host.changes[0].late);
    EXPECT_EQ(host.changes[1].at_ns, t0 + 50 * ms);
    EXPECT_TRUE(host.changes[1].late);
    EXPECT_EQ(host.changes[2].at_ns, t0 + 50 * ms);
    EXPECT_FALSE(host.changes[2].late);
    EXPECT_EQ(pc.late_sound_changes(), 1);
}

TEST(RealtimePc, KeysFromAnySourceReachGetchWhichWaitsForThemAndAHeldKeyRepeats)
{
    FakeHost host;
    TestPc pc(host);
    replay::ReplayPc kept(pc);  // the game's calls go through a recording, which is told what they got
    EXPECT_EQ(kept.kbhit(), 0);
    const std::int64_t t0 = host.now;
    host.at.emplace(t0 + 300 * ms, [&] { pc.key_down(KeyUsage::q, {}); });  // a gamepad's button, say
    EXPECT_EQ(kept.getch(), 'q');
    EXPECT_EQ(host.now, t0 + 300 * ms);
    // held: the PC's own repeat after 500 ms; the host's repeats count for nothing
    EXPECT_FALSE(pc.key_down(KeyUsage::q, {}, true) == std::nullopt);
    host.now = t0 + 799 * ms;
    EXPECT_EQ(kept.kbhit(), 0);
    host.now = t0 + 800 * ms;
    EXPECT_EQ(kept.kbhit(), -1);
    EXPECT_EQ(kept.getch(), 'q');
    EXPECT_EQ(kept.getch(), 'q');  // waits for the next repeat, 91.7 ms on
    EXPECT_EQ(host.now, t0 + 800 * ms + machine::Typematic::period_ns);
    pc.key_up(KeyUsage::q, {});
    Modifiers shift;
    shift.shift = true;
    EXPECT_EQ(pc.key_down(KeyUsage::q, shift)->ascii, 'Q');
    pc.release_keys();
    host.now += 2'000 * ms;
    EXPECT_EQ(kept.getch(), 'Q');
    EXPECT_EQ(kept.kbhit(), 0);  // nothing repeats once the focus is gone

    using replay::Answer;
    const auto got = kept.recorder().result(false).answers;  // no frames went by: all in frame 0, by their order
    const std::vector<Answer> wanted{{0, 1, Answer::Call::getch, 'q'}, {0, 3, Answer::Call::kbhit, -1},
                                     {0, 4, Answer::Call::getch, 'q'}, {0, 5, Answer::Call::getch, 'q'},
                                     {0, 6, Answer::Call::getch, 'Q'}};
    EXPECT_EQ(got, wanted);
}

TEST(RealtimePc, AHaltEndsAWaitWithTheSignalAndTheSpeakerFallsSilent)
{
    FakeHost host;
    TestPc pc(host);
    pc.sound(800);
    host.at.emplace(host.now + 40 * ms, [&] { host.halt = SIGTERM; });
    try {
        pc.delay(100);
        FAIL() << "the delay ran to its end";
    } catch (const machine::Halt& halt) {
        EXPECT_EQ(halt.signal(), SIGTERM);
    }
    EXPECT_EQ(host.silenced, 1);
}

// The endings' board: money on the head's first step and a wall on its second,
// so every game scores 1 in two frames whatever the seed; its files in a
// directory of the test's own.
class EndingBoard {
public:
    EndingBoard() : dir_(std::filesystem::temp_directory_path() / ("pengorm-ending-" + std::to_string(::getpid())))
    {
        picture_.fill_cell(16, 104, boards::colour::money[0]);
        picture_.fill_cell(24, 104, boards::colour::wall);
        std::filesystem::create_directories(dir_);
        write(machine::data_files[0], picture_.pcx());
        write(machine::data_files[1], boards::level(boards::bordered()));
    }
    ~EndingBoard() { std::filesystem::remove_all(dir_); }

    const std::filesystem::path& dir() const { return dir_; }

    // What a replay gives when verified on the headless PC: the line it printed,
    // or why it does not hold.
    std::string verified(const std::vector<std::uint8_t>& bytes) const
    {
        replay::Session watched;
        if (auto why = watched.load(bytes))
            return *why;
        if (auto why = watched.check_data(dir_.string()))
            return *why;
        machine::HeadlessPc pc(99);
        boards::install(pc, picture_, boards::bordered());
        try {
            game::run(watched.start(pc));
        } catch (const replay::Stop& stop) {
            return stop.what();
        }
        if (auto why = watched.verdict())
            return *why;
        return pc.console_text();
    }

private:
    void write(const char* name, const std::vector<unsigned char>& bytes)
    {
        std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                            static_cast<std::streamsize>(bytes.size()));
    }

    boards::Picture picture_;
    std::filesystem::path dir_;
};

// A recorded game on the board, halted at a host time (or never), as the
// executable ends one: the replay finished if the game returned.
struct Ended {
    bool returned = false;
    std::vector<std::uint8_t> replay;
    std::int64_t printed_at = -1;
    std::int64_t ended_at = 0;  // host time the game returned or threw
    std::optional<int> halted_with;
    std::optional<int> end_wait_halted_with;  // the final screen's wait, after a game that returned
};

Ended record_ending(const EndingBoard& board, std::optional<std::int64_t> halt_at, int signal)
{
    FakeHost host;
    TestPc pc(host, board.dir());
    if (halt_at)
        host.at.emplace(*halt_at, [&host, signal] { host.halt = signal; });
    replay::Session session;
    EXPECT_EQ(session.hash_data_files(board.dir().string(), false), std::nullopt);
    Ended out;
    try {
        game::run(session.start(pc));
        out.returned = true;
    } catch (const machine::Halt& halt) {
        out.halted_with = halt.signal();
    }
    out.ended_at = host.now;
    out.printed_at = pc.printed_at;
    out.replay = session.encode_replay(out.returned);
    if (out.returned) {
        try {
            for (int waited = 0; waited < 10'000 && !pc.kbhit(); waited += 10)
                pc.delay(10);
        } catch (const machine::Halt& halt) {
            out.end_wait_halted_with = halt.signal();
        }
    }
    return out;
}

struct HaltMoment {
    const char* name;
    std::int64_t after_line_ns;  // host time from the score line
    int signal;                  // 0: the window closed
    bool finished;
};

void PrintTo(const HaltMoment& m, std::ostream* out) { *out << m.name; }

class HaltInTheEnd : public testing::TestWithParam<HaltMoment> {};

// Nothing after the score line asks for a key or a random number: a halt from
// it on lets the fade run out at once, and the replay is the one of a player who
// waited. One before it stops the game as ever, unfinished.
TEST_P(HaltInTheEnd, FromTheScoreLineOnTheGameEndsAsIfThePlayerWaited)
{
    const HaltMoment& m = GetParam();
    const EndingBoard board;
    const Ended waited = record_ending(board, std::nullopt, 0);
    ASSERT_TRUE(waited.returned);
    ASSERT_GT(waited.printed_at, 0);
    ASSERT_EQ(board.verified(waited.replay), "Your Score: 1\n");
    const std::int64_t halt_at = waited.printed_at + m.after_line_ns;

    const Ended e = record_ending(board, halt_at, m.signal);
    EXPECT_EQ(e.returned, m.finished);
    const auto decoded = replay::decode(e.replay);
    ASSERT_TRUE(decoded.replay) << decoded.error.message;
    EXPECT_EQ(decoded.replay->finished, m.finished);
    EXPECT_EQ(decoded.replay->frames, 2);
    if (m.finished) {
        EXPECT_EQ(e.printed_at, waited.printed_at);
        EXPECT_EQ(e.replay, waited.replay) << "the same replay as the game the player waited out";
        EXPECT_EQ(board.verified(e.replay), "Your Score: 1\n");
        EXPECT_EQ(e.end_wait_halted_with, m.signal) << "the final screen ends with the halt";
        if (halt_at < waited.ended_at) {
            EXPECT_EQ(e.ended_at, halt_at) << "the fade waited on after the halt";
        }
    } else {
        EXPECT_EQ(e.printed_at, -1);
        EXPECT_EQ(e.halted_with, m.signal);
        EXPECT_EQ(e.ended_at, halt_at);
        EXPECT_EQ(board.verified(e.replay), "the replay is unfinished: its game was stopped at frame 2");
    }
}

// The fade is 64 steps of 5 ms after the line.
INSTANTIATE_TEST_SUITE_P(
    Moments, HaltInTheEnd,
    testing::Values(HaltMoment{"in_the_jingle", -400 * ms, SIGTERM, false},
                    HaltMoment{"as_the_line_is_due", 0, 0, false},  // the wait before it ends with the halt
                    HaltMoment{"just_after_the_line", 1, SIGINT, true},
                    HaltMoment{"in_the_fade_at_100_ms", 100 * ms, 0, true},
                    HaltMoment{"in_the_fade_at_200_ms", 200 * ms, SIGTERM, true},
                    HaltMoment{"in_the_fades_last_step", 318 * ms, SIGINT, true},
                    HaltMoment{"on_the_final_screen", 2'000 * ms, SIGTERM, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RealtimePc, TheTextScreenOpensOnTheCommandLineAndItsCursorBlinks)
{
    FakeHost host;
    TestPc pc(host);
    EXPECT_EQ(pc.picture().text.at(0, 0).ch, 'C');
    EXPECT_EQ(pc.picture().text.cursor_row(), 1);
    pc.delay(1'000);
    // 8 retrace periods on, 8 off: about 8.8 changes in a second, each shown
    EXPECT_GE(host.shown.size(), 8u);
    EXPECT_LE(host.shown.size(), 9u);
    for (std::size_t i = 1; i < host.shown.size(); ++i)
        EXPECT_NE(host.shown[i].cursor_on, host.shown[i - 1].cursor_on);
}

struct KeyRule {
    const char* name;
    KeyUsage key;
    const char* refusal;  // nullptr: it may be bound
};

void PrintTo(const KeyRule& r, std::ostream* out) { *out << r.name; }

class KeyRules : public testing::TestWithParam<KeyRule> {};

// The one rule every host and the settings share; an extra key it refuses is
// left out of the keys, so it types as itself.
TEST_P(KeyRules, SayWhichKeysMayBeExtraKeys)
{
    const KeyRule& r = GetParam();
    const auto why = machine::refusal(r.key);
    EXPECT_EQ(why.value_or(""), r.refusal ? r.refusal : "");
    FakeHost host;
    TestPc pc(host);
    machine::PlayerKeys keys(pc, {{r.key, KeyUsage::q}});
    EXPECT_EQ(keys.as_dos(r.key), r.refusal ? r.key : KeyUsage::q);
}

constexpr const char* lock = "is a modifier or a lock, which types nothing of its own";

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyRules,
    testing::Values(KeyRule{"caps_lock", KeyUsage::capslock, lock}, KeyRule{"num_lock", KeyUsage::numlockclear, lock},
                    KeyRule{"scroll_lock", KeyUsage::scrolllock, lock}, KeyRule{"left_shift", KeyUsage::lshift, lock},
                    KeyRule{"right_shift", KeyUsage::rshift, lock}, KeyRule{"left_ctrl", KeyUsage::lctrl, lock},
                    KeyRule{"right_ctrl", KeyUsage::rctrl, lock}, KeyRule{"left_alt", KeyUsage::lalt, lock},
                    KeyRule{"right_alt_altgr", KeyUsage::ralt, lock}, KeyRule{"left_gui", KeyUsage::lgui, lock},
                    KeyRule{"right_gui", KeyUsage::rgui, lock},
                    KeyRule{"dos_left", KeyUsage::q, "is already bound to left"},
                    KeyRule{"dos_right", KeyUsage::leftbracket, "is already bound to right"},
                    KeyRule{"dos_end", KeyUsage::escape, "is already bound to end"},
                    KeyRule{"pause", KeyUsage::pause, "is already bound to pause"},
                    KeyRule{"print", KeyUsage::printscreen, "is already bound to the screenshot"},
                    KeyRule{"left_arrow", KeyUsage::left, nullptr}, KeyRule{"letter_d", KeyUsage::d, nullptr},
                    KeyRule{"space", KeyUsage::space, nullptr}, KeyRule{"f12", KeyUsage::f12, nullptr},
                    KeyRule{"keypad_4", KeyUsage::kp_4, nullptr}),
    [](const testing::TestParamInfo<KeyRule>& info) { return std::string(info.param.name); });

TEST(PlayerKeys, AnExtraKeyTypesItsDosKeysKeystrokeAndItsReleaseStopsTheRepeat)
{
    FakeHost host;
    TestPc pc(host);
    machine::PlayerKeys keys(pc, {{KeyUsage::d, KeyUsage::leftbracket}, {KeyUsage::space, KeyUsage::escape}});
    const auto pressed = keys.key_down(KeyUsage::d, {}, false);
    EXPECT_FALSE(pressed.taken);
    ASSERT_TRUE(pressed.stroke);
    EXPECT_EQ(pressed.stroke->ascii, 0x86);  // the key right of P's: å
    EXPECT_EQ(pc.getch(), 0x86);
    keys.key_up(KeyUsage::d, {});
    host.now += 2'000 * ms;
    EXPECT_EQ(pc.kbhit(), 0);  // released as the key it stands for: nothing repeats
    keys.key_down(KeyUsage::space, {}, false);
    EXPECT_EQ(pc.getch(), 27);
    keys.key_up(KeyUsage::space, {});
    keys.key_down(KeyUsage::a, {}, false);  // not an extra key: itself
    EXPECT_EQ(pc.getch(), 'a');
}

// Pause at 30 ms into the second frame; a Shift and a held key's repeat while
// it holds; the key that ends it at 10 s. Counted in frames: none while paused,
// and the frames around it as if it never was.
TEST(PlayerKeys, PauseStopsTheFramesUntilTheNextKeyWhichIsNotPassedOn)
{
    FakeHost host;
    TestPc pc(host);
    machine::PlayerKeys keys(pc, {});
    pc.set_mode(machine::mode_graphics);
    frame(pc, 1);
    const std::int64_t t = host.now + 30 * ms;
    std::vector<machine::PlayerKeys::Press> presses;
    host.at.emplace(t - 10 * ms, [&] { keys.key_down(KeyUsage::d, {}, false); });  // held into the pause
    host.at.emplace(t, [&] { presses.push_back(keys.key_down(KeyUsage::pause, {}, false)); });
    host.at.emplace(t + 3'000 * ms, [&] { presses.push_back(keys.key_down(KeyUsage::lshift, {}, false)); });
    host.at.emplace(t + 5'000 * ms, [&] { presses.push_back(keys.key_down(KeyUsage::pause, {}, true)); });
    host.at.emplace(t + 10'000 * ms, [&] { presses.push_back(keys.key_down(KeyUsage::q, {}, false)); });
    for (unsigned char c : {2, 3, 4})
        frame(pc, c);

    ASSERT_EQ(presses.size(), 4u);
    EXPECT_TRUE(presses[0].taken && presses[0].pause_changed);   // Pause
    EXPECT_FALSE(presses[1].taken || presses[1].pause_changed);  // Shift: the pause waits on past it
    EXPECT_TRUE(presses[2].taken && !presses[2].pause_changed);  // a repeat ends nothing
    EXPECT_TRUE(presses[3].taken && presses[3].pause_changed);   // the key that ends it
    EXPECT_FALSE(keys.paused());
    ASSERT_EQ(host.frames.size(), 4u);
    EXPECT_EQ(host.frames[2] - host.frames[1], frame_ns + 10'000 * ms);
    EXPECT_EQ(host.frames[3] - host.frames[2], frame_ns);
    for (std::int64_t s : host.shown_at)
        EXPECT_FALSE(s > t && s < t + 10'000 * ms) << "a picture shown while paused";
    EXPECT_EQ(pc.getch(), 'd');  // the one press before the pause; no repeat through it, no q
    EXPECT_EQ(pc.kbhit(), 0);
}

TEST(PlayerKeys, APauseBegunAndEndedFromElsewhereSaysWhetherItChanged)
{
    FakeHost host;
    TestPc pc(host);
    machine::PlayerKeys keys(pc, {});
    EXPECT_TRUE(keys.pause(true));
    EXPECT_FALSE(keys.pause(true));
    EXPECT_TRUE(pc.suspended(machine::RealtimePc::Pause::by_player));
    EXPECT_TRUE(keys.pause(false));
    EXPECT_FALSE(keys.pause(false));
    EXPECT_FALSE(pc.suspended(machine::RealtimePc::Pause::by_player));
}

struct ComfortCase {
    const char* name;
    KeyUsage key;
    bool ctrl, alt;
    machine::Comfort comfort;
    int game_code;  // what getch gave the game first (an extended key: its scan code), -1: nothing
};

void PrintTo(const ComfortCase& c, std::ostream* out) { *out << c.name; }

class ComfortKeys : public testing::TestWithParam<ComfortCase> {};

// F11 is bound to the screenshot and F9 to the mute, as pengorm.conf can; a
// comfort key asks the host once (its repeat asks nothing) and never reaches the game.
TEST_P(ComfortKeys, AskTheHostAndNeverReachTheGameWhileOtherKeysDo)
{
    const ComfortCase& c = GetParam();
    FakeHost host;
    TestPc pc(host);
    machine::PlayerKeys keys(pc, {}, {{KeyUsage::f11}, {KeyUsage::f9}});
    Modifiers mods;
    mods.ctrl = c.ctrl;
    mods.alt = c.alt;
    const auto press = keys.key_down(c.key, mods, false);
    EXPECT_EQ(press.comfort, c.comfort);
    EXPECT_EQ(press.taken, c.comfort != machine::Comfort::none);
    const auto repeat = keys.key_down(c.key, mods, true);
    EXPECT_EQ(repeat.comfort, machine::Comfort::none);
    keys.key_up(c.key, mods);
    if (c.game_code < 0) {
        EXPECT_EQ(pc.kbhit(), 0);
    } else {
        const int first = pc.getch();
        EXPECT_EQ(first == 0 ? pc.getch() : first, c.game_code);
    }
}

constexpr int turns_right = 134;  // å, the key right of P: F12's extended code reads as it, a quirk kept

INSTANTIATE_TEST_SUITE_P(
    Keys, ComfortKeys,
    testing::Values(
        ComfortCase{"ctrl_f5_saves_a_picture", KeyUsage::f5, true, false, machine::Comfort::picture, -1},
        ComfortCase{"a_bound_key_saves_a_picture", KeyUsage::f11, false, false, machine::Comfort::picture, -1},
        ComfortCase{"print_still_does", KeyUsage::printscreen, false, false, machine::Comfort::picture, -1},
        ComfortCase{"alt_m_mutes", KeyUsage::m, false, true, machine::Comfort::mute, -1},
        ComfortCase{"a_bound_mute_key_mutes", KeyUsage::f9, false, false, machine::Comfort::mute, -1},
        ComfortCase{"f12_still_turns_right", KeyUsage::f12, false, false, machine::Comfort::none, turns_right},
        ComfortCase{"f5_alone_is_the_games", KeyUsage::f5, false, false, machine::Comfort::none, 0x3F},
        ComfortCase{"m_alone_is_the_games", KeyUsage::m, false, false, machine::Comfort::none, 'm'}),
    [](const testing::TestParamInfo<ComfortCase>& info) { return std::string(info.param.name); });

TEST(ComfortKeys, APictureKeyWhilePausedLeavesThePauseAsItIs)
{
    FakeHost host;
    TestPc pc(host);
    machine::PlayerKeys keys(pc, {});
    keys.pause(true);
    Modifiers ctrl;
    ctrl.ctrl = true;
    EXPECT_EQ(keys.key_down(KeyUsage::f5, ctrl, false).comfort, machine::Comfort::picture);
    EXPECT_TRUE(keys.paused());
}

bool steers(int code) { return code == 27 || code == 'q' || code == turns_right; }

TEST(ComfortKeys, MayBeNoKeyWhoseBiosCodesSteer)
{
    EXPECT_EQ(machine::comfort_refusal(KeyUsage::f11, steers), std::nullopt);
    EXPECT_EQ(machine::comfort_refusal(KeyUsage::kp_0, steers), std::nullopt);
    EXPECT_NE(machine::comfort_refusal(KeyUsage::f12, steers), std::nullopt);  // plain: å
    EXPECT_NE(machine::comfort_refusal(KeyUsage::f10, [](int code) { return code == 'q'; }),
              std::nullopt);  // Alt+F10: q
    EXPECT_EQ(machine::comfort_refusal(KeyUsage::capslock, steers), machine::refusal(KeyUsage::capslock));
    EXPECT_EQ(machine::comfort_refusal(KeyUsage::q, steers), machine::refusal(KeyUsage::q));
}

}  // namespace
