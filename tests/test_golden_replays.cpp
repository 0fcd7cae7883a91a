// Whole games replayed from a seed and a script of keys, summarised in a few
// lines and compared with the summary on file. A change of behaviour shows as a
// diff; the new summary is written beside the old one as -ACTUAL for a look.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "bot.h"
#include "fixture.h"
#include "game/game.h"

namespace {

using machine::HeadlessPc;
using machine::Keystroke;
namespace keys = machine::keys;

std::uint64_t fnv1a(const unsigned char* p, std::size_t n, std::uint64_t h = 1469598103934665603ull)
{
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// A board with a little of everything: inner walls (level()), and picture pixels
// at cell centres that block (60), kill (7) or pay (52).
fixture::Picture mixed_picture()
{
    fixture::Picture p;
    p.set(96 + 4, 64 + 4, 60);
    p.set(200 + 4, 120 + 4, 7);
    p.set(240 + 4, 40 + 4, 52);
    return p;
}

std::vector<std::string> level()
{
    auto rows = fixture::bordered();
    for (std::size_t y = 5; y < 20; ++y)
        rows[y][20] = '1';
    rows[12].replace(25, 6, "111111");
    return rows;
}

struct Replay {
    const char* name;
    std::uint32_t seed;
    std::map<long, Keystroke> keys;  // frame -> the key taken in it
    bool bot = false;                // or the greedy player steers
};

std::string summary(const Replay& r)
{
    HeadlessPc pc(r.seed);
    fixture::install(pc, mixed_picture(), level());
    if (auto k = r.keys.find(1); k != r.keys.end())
        pc.type(k->second);
    std::uint64_t chain = 0;
    bot::Player player(pc);
    pc.on_retrace([&](const HeadlessPc& m) {
        chain = fnv1a(m.screen(), machine::screen_bytes, chain ^ 0x9E3779B97F4A7C15ull);
        if (r.bot)
            player.look(m);
        // Typed during frame n's delay, a key is taken in frame n + 1.
        if (auto k = r.keys.find(m.retraces_seen() + 1); k != r.keys.end())
            pc.type_at(m.virtual_ns(), k->second);
    });
    game::run(pc);
    std::ostringstream out;
    out << pc.console_text() << "frames " << pc.retraces_seen() << "\nrandom draws " << pc.random_draws()
        << "\nended at " << pc.virtual_ns() << " ns\nspeaker changes "
        << fixture::events(pc, HeadlessPc::Kind::sound).size() + fixture::events(pc, HeadlessPc::Kind::nosound).size()
        << "\nframes hash " << std::hex << chain << "\n";
    return out.str();
}

const Replay replays[] = {
    {"straight-on", 1, {}},
    {"esc-first", 2, {{1, keys::esc}}},
    {"steering",
     3,
     {{3, keys::aring},
      {9, keys::aring},
      {14, keys::q},
      {20, keys::q},
      {21, keys::q},
      {26, keys::f12},
      {30, keys::aring},
      {36, keys::aring},
      {41, keys::q}}},
    {"circling",
     4,
     {{2, keys::aring},
      {3, keys::aring},
      {4, keys::aring},
      {5, keys::aring},
      {6, keys::aring},
      {7, keys::aring},
      {8, keys::aring},
      {9, keys::aring},
      {10, keys::esc}}},
    {"greedy-player", 5, {}, true},
    {"greedy-player-2", 6, {}, true},
};

TEST(Replay, WholeGamesMatchTheirSummariesOnFile)
{
    const std::filesystem::path dir = std::filesystem::path(PENGORM_SOURCE_DIR) / "tests" / "golden";
    for (const auto& r : replays) {
        const std::string got = summary(r);
        EXPECT_EQ(got, summary(r)) << r.name << ": a replay must give the same game twice";
        const auto file = dir / (std::string("replay-") + r.name + ".txt");
        std::ifstream in(file);
        std::stringstream want;
        want << in.rdbuf();
        if (got != want.str()) {
            std::ofstream(dir / (std::string("replay-") + r.name + "-ACTUAL.txt")) << got;
            ADD_FAILURE() << r.name << " differs from " << file << " (see -ACTUAL beside it):\n" << got;
        }
    }
}

}  // namespace
