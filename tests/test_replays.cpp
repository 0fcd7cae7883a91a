// Replays on the headless PC: SHA-256 against the standard's vectors, the file
// format read back as written, whole games recorded and played back frame for
// frame, the player catching a game that leaves its replay, and the recorder's caps.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "bot.h"
#include "fixture.h"
#include "game/game.h"
#include "replay/codec.h"
#include "replay/replay.h"
#include "replay/replay_pc.h"

namespace {

using machine::HeadlessPc;
using Call = replay::Answer::Call;

// Copies just the string's own characters, with no terminating zero, so an empty string gives an
// empty vector and the hashes below cover exactly the message.
std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Sha256, MatchesTheStandardsVectorsFedInAnyPieces)
{
    // The lengths sit around SHA-256's 64-byte block. Padding adds a 0x80 byte and an 8-byte
    // length, so 55 bytes fill one block exactly (55 + 1 + 8 = 64), 56 spill into a second, and 64
    // leave a block made of padding alone.
    const struct {
        std::string message;
        const char* digest;
    } vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},  // one block
        {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},  // two
        {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
        {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& v : vectors) {
        const auto bytes = bytes_of(v.message);
        EXPECT_EQ(replay::hex(replay::sha256(bytes)), v.digest) << v.message.size() << " bytes whole";
        // Pieces shorter than a block leave a remainder that has to be carried into the next add,
        // and 65 fills a block with one byte over. For the empty message the inner loop never
        // runs, so finish is also tested on a hasher that was fed nothing.
        for (std::size_t piece : {1u, 7u, 63u, 65u}) {
            replay::Sha256 h;
            for (std::size_t at = 0; at < bytes.size(); at += piece)
                h.add(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
            EXPECT_EQ(replay::hex(h.finish()), v.digest) << v.message.size() << " bytes in pieces of " << piece;
        }
    }
}

// A replay with awkward values for the round trip. With embedded set it also carries the two data
// files' bytes, and then the hashes have to be the real ones, because decode refuses an embedded
// file that does not match its hash.
replay::Replay sample(bool embedded)
{
    replay::Replay r;
    r.finished = true;
    r.seed = 0xDEADBEEF;
    r.frames = 300'000;
    r.score_line = "Your Score: 17\n";
    // Marks in the first byte of one hash and the last byte of the other, so a hash that is
    // shifted, cut short or swapped with its neighbour does not read back equal.
    r.data[0].sha256[0] = 1;
    r.data[1].sha256[31] = 2;
    // Each answer is the frame, its place among that frame's calls, the call and what it returned.
    // They are listed in rising order of frame and then place, and the last frame, 299'999, stays
    // below the 300'000 frames declared above.
    r.answers = {
        {0, 0, Call::kbhit, -1},       {0, 1, Call::getch, 0},        // an extended key: 0, then its scan code
        {1, 0, Call::kbhit, -1},       {1, 1, Call::getch, 0x86},     // F12's code
        {1, 2, Call::getch, 27},       {2, 5, Call::kbhit, -1},       // answers out of the game's own pattern
        {299'999, 0, Call::kbhit, -1}, {299'999, 1, Call::getch, 113}, // a long gap
    };
    if (embedded) {
        r.data[0].bytes = std::vector<std::uint8_t>(3000, 7);
        r.data[1].bytes = bytes_of("level");
        // Replaces the marks set above, and must come after the bytes are filled in, since the
        // hash is taken from them.
        r.data[0].sha256 = replay::sha256(*r.data[0].bytes);
        r.data[1].sha256 = replay::sha256(*r.data[1].bytes);
    }
    return r;
}

TEST(ReplayFormat, ReadsBackWhatItWrote)
{
    replay::Replay unfinished;
    unfinished.seed = 5;
    unfinished.frames = 12;
    // Covers both forms of a finished replay, an unfinished one without answers, and one with
    // nothing set at all.
    for (const replay::Replay& r : {sample(false), sample(true), unfinished, replay::Replay{}}) {
        const auto bytes = replay::encode(r);
        const replay::ReadResult back = replay::decode(bytes);
        ASSERT_TRUE(back.replay) << back.error.message;
        EXPECT_EQ(*back.replay, r);
        // Encoding what was read must give the same bytes again, so one replay has one file form.
        // Comparing the structs alone would not show a reader that accepts one form and a writer
        // that produces another.
        EXPECT_EQ(replay::encode(*back.replay), bytes);
    }
}

TEST(ReplayFormat, TenMinutesOfKeysTakeAFewKilobytes)
{
    replay::Replay r;
    r.finished = true;
    r.frames = 10 * 60 * 14;
    // Frames 3, 10, 17 and so on below 8400 make 1200 keys. The step of 7 is odd, so f alternates
    // between odd and even and the two turn codes take turns: 113 at frame 3, 134 at frame 10.
    for (long f = 3; f < r.frames; f += 7) {  // two turns a second, for ten minutes
        r.answers.push_back({f, 0, Call::kbhit, -1});
        r.answers.push_back({f, 1, Call::getch, f % 2 ? 113 : 134});
    }
    const auto bytes = replay::encode(r);
    EXPECT_LT(bytes.size(), 3000u) << "2 bytes a key";
    // Each key is two answers, so 1200 keys are 2400 answers and this lower bound is 2400 bytes,
    // or 2 a key. Together with the upper bound it leaves under 600 bytes for the header, hashes
    // and checksum.
    EXPECT_GT(bytes.size(), 2 * r.answers.size() / 2);
}

TEST(ReplayFormat, EachDamageIsNamed)
{
    const auto good = replay::encode(sample(true));
    using Kind = replay::ReadError::Kind;
    // Damages a fresh copy each time, so no case sees another's change. The checksum is not
    // recomputed, so the cases that expect a version, flags or embedded-hash message also show
    // that this more telling reason is reported instead of the plain checksum failure.
    auto with = [&](auto change) {
        auto b = good;
        change(b);
        return b;
    };
    // Offsets used by the changes: byte 8 is the version, byte 9 the flags, byte 14 starts a
    // variable-length number, and the last 32 bytes are the checksum, so size - 33 is the last
    // byte before it. Byte 200 falls inside the 3000 bytes of the embedded picture file.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Kind kind;
        const char* says;
    } cases[] = {
        {"empty", {}, Kind::truncated, "truncated replay file (it ends after 0 bytes)"},
        {"text", bytes_of("Your Score: 3\n"), Kind::not_a_replay, "not a replay file"},
        {"version 2", with([](auto& b) { b[8] = 2; }), Kind::version, "format version 2; this pengorm reads version 1"},
        {"cut in the header", {good.begin(), good.begin() + 20}, Kind::truncated, "ends after 20 bytes"},
        {"cut before the checksum", {good.begin(), good.end() - 32}, Kind::truncated, "truncated"},
        {"cut in the checksum", {good.begin(), good.end() - 1}, Kind::truncated, "truncated"},
        {"a byte flipped in a key", with([](auto& b) { b[b.size() - 33] ^= 0x40; }), Kind::corrupt, "checksum"},
        {"a byte after the end", with([](auto& b) { b.push_back(0); }), Kind::corrupt, "bytes after its end"},
        {"unknown flags", with([](auto& b) { b[9] |= 0x80; }), Kind::corrupt, "unknown flags"},
        {"embedded file not its hash", with([](auto& b) { b[200] ^= 1; }), Kind::corrupt,
         "the embedded tovkel01.dat does not match its SHA-256"},
        {"an endless number", with([](auto& b) { std::fill(b.begin() + 14, b.begin() + 20, 0xFF); }), Kind::corrupt,
         "over-long number"},
    };
    for (const auto& c : cases) {
        const replay::ReadResult r = replay::decode(c.bytes);
        EXPECT_FALSE(r.replay) << c.name;
        EXPECT_EQ(r.error.kind, c.kind) << c.name << ": " << r.error.message;
        EXPECT_NE(r.error.message.find(c.says), std::string::npos) << c.name << ": " << r.error.message;
        // A message has to stay on one line.
        EXPECT_EQ(r.error.message.find('\n'), std::string::npos) << c.name;
    }
}

// A stream that never ends: the reader stops at its cap.
class Endless final : public machine::DataFile {
public:
    std::size_t read(unsigned char* buffer, std::size_t size) override
    {
        // 0x80 has its top bit set, which in a variable-length number means that another byte
        // follows, so a number read from this stream never ends by itself.
        std::fill_n(buffer, size, 0x80);
        total += size;
        return size;
    }
    std::size_t total = 0;
};

TEST(ReplayFormat, AnEndlessStreamIsReadOnlyToTheCap)
{
    Endless endless;
    const auto head = replay::encode(replay::Replay{});
    // Serves the prepared header first and then the endless bytes. A read that reaches the
    // header's end returns short instead of topping up from the other stream, so the reader also
    // has to cope with short reads. Only bytes taken from the endless part count in its total.
    struct Prefixed final : machine::DataFile {
        std::span<const std::uint8_t> head;
        Endless& rest;
        std::size_t at = 0;
        Prefixed(std::span<const std::uint8_t> h, Endless& e) : head(h), rest(e) {}
        std::size_t read(unsigned char* buffer, std::size_t size) override
        {
            if (at < head.size()) {
                std::size_t n = std::min(size, head.size() - at);
                std::copy_n(head.data() + at, n, buffer);
                at += n;
                return n;
            }
            return rest.read(buffer, size);
        }
    };
    // An embedded-data header whose picture's size the endless bytes never finish.
    auto start = std::vector<std::uint8_t>(head.begin(), head.begin() + 10);
    start[9] = 3;
    // Keeps the fields of the empty replay that follow the flags: 4 bytes of seed, one byte each
    // for a frame count of zero and an empty score line, and two 32-byte hashes. The embedded
    // file's size comes next.
    start.insert(start.end(), head.begin() + 10, head.begin() + 10 + 4 + 1 + 1 + 64);
    start.push_back(0x80);
    start.push_back(0x80);
    // Seven bits a byte, lowest first: 0 + 0 + 64 x 16384 = 1,048,576. The clear top bit of 0x40
    // ends the number.
    start.push_back(0x40);  // 1 MiB
    // Built only after the last push_back, because the reader keeps a span into start, and a
    // vector that grew afterwards could move its bytes away from under it.
    Prefixed in(start, endless);
    const replay::ReadResult r = replay::decode(in);
    EXPECT_FALSE(r.replay);
    // The slack of 4096 allows for a reader that takes the stream in blocks and notices the cap
    // only after the block that crosses it.
    EXPECT_LE(endless.total, replay::max_file_bytes + 4096);
    EXPECT_FALSE(r.error.message.empty());
}

// --- whole games ---

struct Played {
    std::string console;
    long frames = 0;
    std::uint64_t chain = 0;  // every finished frame's picture, hashed in order
    std::string log;          // every event, with its virtual time
};

// Picture pixels at cell centres that kill (7) and pay (52).
fixture::Picture kill_and_pay_picture()
{
    fixture::Picture p;
    // The 4 added to each coordinate moves from the corner of an 8-pixel cell to its centre.
    p.set(200 + 4, 120 + 4, 7);
    p.set(240 + 4, 40 + 4, 52);
    return p;
}

// One game on a walled board on `pc`, run through `on` (pc itself, or a
// replay's PC over it): the greedy player steers, or `keys` are typed at their frames.
Played play(HeadlessPc& pc, machine::Pc& on, bool greedy, const std::map<long, machine::Keystroke>& keys = {})
{
    // The retrace callback set below refers to locals of this call and to keys, so a PC is used
    // for one play only; the tests make a fresh one for each game. An exception thrown during the
    // game passes straight through, and the caller then gets no Played.
    fixture::install(pc, kill_and_pay_picture(), fixture::bordered());
    bot::Player bot(pc);
    Played out;
    pc.on_retrace([&](const HeadlessPc& m) {
        const std::string_view screen(reinterpret_cast<const char*>(m.screen()), machine::screen_bytes);
        // Multiplying before adding makes the order count: the same pictures in another order give
        // another value. The sum wraps at 64 bits, which does no harm, since chains are compared
        // only within one run of the tests.
        out.chain = out.chain * 1'000'003 + std::hash<std::string_view>{}(screen);
        if (greedy)
            bot.look(m);
        // The count already includes the retrace being reported, so the key listed under frame 2
        // is typed at the first retrace and is waiting when the game polls in frame 2.
        if (auto k = keys.find(m.retraces_seen() + 1); k != keys.end())
            pc.type_at(m.virtual_ns(), k->second);
    });
    game::run(on);
    out.console = pc.console_text();
    out.frames = pc.retraces_seen();
    std::ostringstream log;
    // Virtual times are part of the text, so two logs are equal only if the same events came at
    // the same moments, not merely in the same order.
    for (const auto& e : pc.log())
        log << e.time_ns << ' ' << static_cast<int>(e.kind) << ' ' << e.mode << ' ' << e.reg << ' ' << e.red << ' '
            << e.green << ' ' << e.blue << ' ' << e.divisor << ' ' << e.ms << ' ' << e.text << '\n';
    out.log = log.str();
    return out;
}

struct GameCase {
    const char* name;
    std::uint32_t seed;
    bool greedy;
    std::map<long, machine::Keystroke> keys;
};

void PrintTo(const GameCase& c, std::ostream* out) { *out << c.name; }

class RecordedGame : public testing::TestWithParam<GameCase> {};

// Records a game, sends the replay through encode and decode, and plays it on a second PC. That PC
// has a different seed and nobody steering, so equal pictures and logs mean that the seed and the
// keys both came from the file.
TEST_P(RecordedGame, PlaysBackFrameForFrameFromItsFile)
{
    const GameCase& c = GetParam();
    HeadlessPc pc(c.seed);
    replay::ReplayPc recording(pc);
    const Played original = play(pc, recording, c.greedy, c.keys);
    const replay::Replay made = recording.recorder().result(true);
    EXPECT_EQ(made.frames, original.frames);
    EXPECT_EQ(made.score_line, original.console);
    EXPECT_EQ(made.seed, c.seed);

    const replay::ReadResult read = replay::decode(replay::encode(made));
    ASSERT_TRUE(read.replay) << read.error.message;
    HeadlessPc other(c.seed + 1000);  // another seed, no keys of its own
    replay::ReplayPc playing(other, *read.replay, replay::Player::OnLeave::stop);
    const Played again = play(other, playing, false);
    EXPECT_EQ(again.console, original.console);
    EXPECT_EQ(again.frames, original.frames);
    EXPECT_EQ(again.chain, original.chain);
    EXPECT_EQ(again.log, original.log);
    EXPECT_EQ(playing.player()->check_end(again.console), std::nullopt);
    // A playing ReplayPc records as well, so the score line it collected must be the original's.
    EXPECT_EQ(playing.recorder().result(true).score_line, original.console);
}

INSTANTIATE_TEST_SUITE_P(
    Games, RecordedGame,
    testing::Values(GameCase{"straight_on", 1, false, {}},
                    GameCase{"esc_in_frame_2", 2, false, {{2, machine::keys::esc}}},
                    GameCase{"extended_and_shifted_keys",
                             3,
                             false,
                             {{3, machine::keys::aring},
                              {5, machine::keys::f12},
                              {6, machine::keys::shift_q},
                              {8, machine::keys::q},
                              {9, machine::keys::alt_f10}}},
                    GameCase{"greedy_player", 5, true, {}}, GameCase{"greedy_player_2", 6, true, {}}),
    [](const testing::TestParamInfo<GameCase>& info) { return std::string(info.param.name); });

// Replays of the greedy player's game, each changed in one way the player must catch.
TEST(Player, StopsAGameThatLeavesItsReplay)
{
    HeadlessPc pc(5);
    replay::ReplayPc recording(pc);
    play(pc, recording, true);
    const replay::Replay made = recording.recorder().result(true);
    // The changes below index answers[1] and insert or erase near the front, which needs that many
    // answers to be there.
    ASSERT_GE(made.answers.size(), 4u);

    // Works on a copy, so each case differs from the real recording in its one change only.
    auto changed = [&](auto change) {
        replay::Replay r = made;
        change(r);
        return r;
    };
    using Why = replay::Stop::Why;
    const struct {
        const char* name;
        replay::Replay r;
        std::optional<Why> why;  // nothing: the game ends, and check_end names the difference
        const char* says;
    } cases[] = {
        {"a key read the game never makes",
         changed([](auto& r) { r.answers.insert(r.answers.begin() + 2, {r.answers[1].frame, 2, Call::getch, 1}); }),
         Why::diverged, "did not ask for a key the replay holds"},
        {"a key waits where the game reads one",
         changed([](auto& r) { r.answers.erase(r.answers.begin() + 1); }), Why::diverged,
         "read a key the replay does not hold"},
        {"fewer frames than the game plays", changed([](auto& r) { r.frames -= 1; }), Why::past_end,
         "went on past the replay's end"},
        {"stopped early", changed([](auto& r) {
             // Made to look like a recording closed after three retraces. Answers of frame 3 stay,
             // since frames count from 0 and that one holds the calls made after the third
             // retrace.
             r.finished = false;
             r.frames = 3;
             std::erase_if(r.answers, [](const auto& a) { return a.frame > 3; });
         }),
         Why::recording_ended, "unfinished: its game was stopped at frame 3"},
        {"more frames than the game plays", changed([](auto& r) { r.frames += 5; }), std::nullopt,
         "the replay at frame"},
        {"another score", changed([](auto& r) { r.score_line = "Your Score: 99999\n"; }), std::nullopt,
         "the score differs"},
    };
    for (const auto& c : cases) {
        // The board and the changed replay are the only inputs here: the bot does not steer, so
        // where the game leaves the replay depends on the change alone.
        HeadlessPc again(5);
        replay::ReplayPc playing(again, c.r, replay::Player::OnLeave::stop);
        try {
            const Played p = play(again, playing, false);
            // A case that names a Stop must not get this far. The other two let the game finish,
            // and the difference shows only when its end is compared with the replay's.
            EXPECT_FALSE(c.why) << c.name << ": the game ended";
            const auto why = playing.player()->check_end(p.console);
            ASSERT_TRUE(why) << c.name;
            EXPECT_NE(why->find(c.says), std::string::npos) << c.name << ": " << *why;
        } catch (const replay::Stop& stop) {
            // Where no Stop is expected, c.why is empty and equals no reason, so an unexpected
            // stop fails here too.
            EXPECT_EQ(stop.why(), c.why) << c.name << ": " << stop.what();
            EXPECT_NE(std::string(stop.what()).find(c.says), std::string::npos) << c.name << ": " << stop.what();
        }
        // A PC that cannot unwind the game: it ends through its own end, on an Esc, and says the same.
        HeadlessPc once_more(5);
        replay::ReplayPc ending(once_more, c.r, replay::Player::OnLeave::end_game);
        const Played p = play(once_more, ending, false);
        EXPECT_TRUE(p.console.starts_with("Your Score: ")) << c.name;
        // In this mode nothing is thrown, so the reason is kept until the end and check_end has to
        // return it, even for the cases that threw above.
        const auto why = ending.player()->check_end(p.console);
        ASSERT_TRUE(why) << c.name;
        EXPECT_NE(why->find(c.says), std::string::npos) << c.name << ": " << *why;
    }
}

// While a replay plays, the keyboard under it is drained: Esc stops the replay
// (or, on a PC that cannot unwind, ends the game), and every other keystroke is
// thrown away, an extended key whose scan code is 27 among them.
TEST(ReplayPc, OnlyTheKeyboardsEscStopsAPlayingReplay)
{
    HeadlessPc pc(5);
    replay::ReplayPc recording(pc);
    const Played original = play(pc, recording, true);
    const replay::Replay made = recording.recorder().result(true);
    // The key goes in for frame 5, so the game has to be long enough for that to fall well inside
    // it.
    ASSERT_GT(made.frames, 10);
    const struct {
        const char* name;
        machine::Keystroke key;
        bool stops;
    } cases[] = {
        {"Esc", machine::keys::esc, true},
        {"Alt+] (0, then its scan code 27)", {0, 0x1B}, false},
        {"q", machine::keys::q, false},
    };
    for (const auto& c : cases) {
        HeadlessPc under(9);
        replay::ReplayPc playing(under, made, replay::Player::OnLeave::stop);
        try {
            const Played p = play(under, playing, false, {{5, c.key}});
            EXPECT_FALSE(c.stops) << c.name << ": played to its end";
            // The same pictures in the same order show that the discarded key never reached the
            // game.
            EXPECT_EQ(p.chain, original.chain) << c.name;
            EXPECT_EQ(playing.player()->check_end(p.console), std::nullopt) << c.name;
        } catch (const replay::Stop& stop) {
            EXPECT_TRUE(c.stops) << c.name << ": " << stop.what();
            EXPECT_EQ(stop.why(), replay::Stop::Why::by_esc) << c.name;
            EXPECT_EQ(std::string(stop.what()), "stopped by Esc at frame " + std::to_string(stop.frame()));
            // The key for frame 5 is typed at the fourth retrace, so the stop cannot come earlier
            // than frame 4.
            EXPECT_GE(stop.frame(), 4);
            EXPECT_LT(stop.frame(), made.frames);
        }
        HeadlessPc once_more(9);
        replay::ReplayPc ending(once_more, made, replay::Player::OnLeave::end_game);
        const Played p = play(once_more, ending, false, {{5, c.key}});
        EXPECT_TRUE(p.console.starts_with("Your Score: ")) << c.name;
        const auto why = ending.player()->check_end(p.console);
        // A reason is given exactly when the key was Esc. After the other keys the replay has to
        // match to its end in this mode as well.
        EXPECT_EQ(why.has_value(), c.stops) << c.name;
        if (why) {
            EXPECT_TRUE(why->starts_with("stopped by Esc at frame ")) << c.name << ": " << *why;
        }
    }
}

TEST(Recorder, AGameClosedMidwayReplaysToItsStop)
{
    HeadlessPc pc(7);
    fixture::install(pc, kill_and_pay_picture(), fixture::bordered());
    replay::ReplayPc recording(pc);
    // Waiting from the start, so the recording holds a keystroke as well as frames. The playback
    // below types nothing and has to take it from the replay.
    pc.type_at(0, machine::keys::aring);
    struct Closed {};
    pc.on_retrace([&](const HeadlessPc& m) {
        if (m.retraces_seen() == 6)
            throw Closed{};  // the window's close, in the read that would have seen the 6th retrace
    });
    EXPECT_THROW(game::run(recording), Closed);
    const replay::Replay r = recording.recorder().result(false);
    EXPECT_FALSE(r.finished);
    EXPECT_EQ(r.frames, 5);  // the game never got that read
    EXPECT_EQ(r.score_line, "");

    HeadlessPc again(1);
    replay::ReplayPc playing(again, r, replay::Player::OnLeave::stop);
    try {
        play(again, playing, false);
        ADD_FAILURE() << "the game played past the stop";
    } catch (const replay::Stop& stop) {
        EXPECT_EQ(stop.why(), replay::Stop::Why::recording_ended);
        // The replay covers five frames, so the player stops the game as it goes on into the
        // sixth.
        EXPECT_EQ(playing.player()->frame(), 6);
    }
}

TEST(Recorder, StopsBeforeTheFrameThatWouldPassItsCap)
{
    replay::Recorder recorder;
    recorder.seed(9);
    // Drives the recorder directly, without a game. A frame is counted when the retrace bit goes
    // from clear to set, so each round of the loop is one frame, and the loop goes ten past the
    // cap.
    for (long f = 0; f < replay::max_frames + 10; ++f) {
        recorder.kbhit(0);
        recorder.status(0);
        recorder.status(machine::retrace_bit);
    }
    EXPECT_TRUE(recorder.stopped());
    const replay::Replay r = recorder.result(true);
    // The caller claims a finished game, but a recorder that has stopped reports it as unfinished,
    // because the frames after the cap are not in it.
    EXPECT_FALSE(r.finished);
    EXPECT_EQ(r.frames, replay::max_frames);
    EXPECT_TRUE(replay::decode(replay::encode(r)).replay) << "what it wrote, a reader reads";
}

}  // namespace
