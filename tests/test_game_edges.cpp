// Whole games at the edges the game mends: positions off the board, the ring's
// first content and its 100 slots, and placements that no cell can pass.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.h"

namespace {

using fixture::Cell;
using fixture::Frame;
using fixture::Game;
namespace colour = fixture::colour;
namespace keys = machine::keys;

// The pixel at offset (y * 320 + x) modulo 65,536, as the game addresses it.
int byte(const Frame& f, int x, int y) { return f.at(static_cast<std::uint16_t>(y * 320 + x)); }

TEST(GameEdges, TheRingStartsWithTheStartCellSoEarlyGrowthErasesNothingElse)
{
    struct Case {
        int eat_frame;
        Cell new_head, money;  // what changes in the frame after the eat
    };
    for (const Case c : {Case{1, {24, 104}, {208, 160}}, Case{2, {32, 104}, {208, 160}}}) {
        Game g;
        if (c.eat_frame == 1)
            g.picture.set(20, 108, 48);
        g.random_script = fixture::quiet(c.eat_frame == 1 ? 200 : 24, c.eat_frame == 1 ? 160 : 104);
        g.random_script.still(c.eat_frame).cell(208, 160).still(1);
        g.press(c.eat_frame + 1, keys::esc);
        g.run();
        ASSERT_EQ(g.frame_count(), c.eat_frame + 1);
        EXPECT_EQ(g.draws(), g.random_script.values.size());
        // The extra erase falls on (8, 104), blank since frame 1: only the head and the money change.
        EXPECT_EQ(fixture::changed(g.frame(c.eat_frame), g.frame(c.eat_frame + 1)),
                  (std::set<Cell>{c.new_head, c.money}))
            << "eaten in frame " << c.eat_frame;
        EXPECT_EQ(fixture::cells_of(g.frame(c.eat_frame + 1), colour::segment).size(), 2u);
    }
}

TEST(GameEdges, WithoutABorderTheHeadLeavesTheRightEdgeAndComesBackOnePixelRowLower)
{
    Game g;
    g.rows = fixture::open_level();
    g.random_script.cell(160, 16).cell(176, 16).cell(200, 40).still(40);
    g.press(40, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 40);
    EXPECT_EQ(g.draws(), g.random_script.values.size());
    EXPECT_EQ(fixture::cell_colour(g.frame(38), 312, 104), colour::segment);
    for (int k : {39, 40}) {
        const Frame& f = g.frame(k);
        const int x = 8 * (k - 39);
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(f[static_cast<std::size_t>((105 + j) * 320 + x + i)], colour::segment) << "frame " << k;
        EXPECT_EQ(fixture::cell_colour(f, 312 + 8 * (k - 38), 104), colour::segment);
        EXPECT_EQ(fixture::cell_colour(f, 312 + 8 * (k - 39), 104), 0) << "the tail erase wraps the same way";
    }
}

TEST(GameEdges, WithoutABorderTheHeadLeavesTheTopThroughTheHiddenBytes)
{
    Game g;
    g.rows = fixture::open_level();
    g.random_script.cell(160, 16).cell(176, 16).cell(200, 40).still(24);
    g.press(10, keys::q);  // up from (80, 104)
    g.press(24, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 24);
    EXPECT_EQ(g.draws(), g.random_script.values.size());
    EXPECT_EQ(fixture::cell_colour(g.frame(22), 80, 0), colour::segment);
    // (80, -8) starts at offset 63,056: rows 197..199 of the screen, then the hidden bytes.
    const Frame& f = g.frame(23);
    EXPECT_EQ(fixture::cell_colour(f, 80, -8), colour::segment);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(f[static_cast<std::size_t>(197 * 320 + 16 + i)], colour::segment);
        EXPECT_EQ(f[static_cast<std::size_t>(64016 + 4 * 320 + i)], colour::segment);
    }
    EXPECT_EQ(fixture::cell_colour(f, 80, 0), 0);
    EXPECT_EQ(fixture::cell_colour(g.frame(24), 80, -16), colour::segment);
    EXPECT_EQ(fixture::cell_colour(g.frame(24), 80, -8), 0);
}

struct EdgeStep {
    const char* name;
    Cell from;
    int dx, dy;
    unsigned char probed;  // the picture pixel the off-board candidate's probe reads
    int probe_x, probe_y;
};

TEST(GameEdges, ASlimeOnAnEdgeProbesAndStepsWhereTheOffsetsWrap)
{
    const EdgeStep cases[] = {
        // (-8, 48) probes pixel (316, 51), (320, 48) pixel (4, 53).
        {"left edge, free", {0, 48}, -8, 0, 0, 316, 51},
        {"left edge, blocked", {0, 48}, -8, 0, 60, 316, 51},
        {"right edge, free", {312, 48}, 8, 0, 0, 4, 53},
        {"right edge, blocked", {312, 48}, 8, 0, 60, 4, 53},
        // (160, 200) probes hidden byte 65,444 and is drawn over 64,160..66,399, so partly on row 0.
        {"bottom edge, into the hidden bytes", {160, 192}, 0, 8, 0, 0, 0},
        // (56, -8) probes hidden byte 64,316 and is drawn on rows 192..199.
        {"top edge, into the hidden bytes", {64, 0}, -8, -8, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Game g;
        g.rows = fixture::open_level();
        if (c.probed)
            g.picture.set(c.probe_x, c.probe_y, c.probed);
        g.random_script.cell(c.from.x, c.from.y).cell(176, 16).cell(200, 40);
        g.random_script.attempt(c.dx, c.dy);
        if (c.probed)
            g.random_script.attempt(0, 0);
        g.random_script.frame(1).stay();
        g.press(1, keys::esc);
        g.run();
        ASSERT_EQ(g.frame_count(), 1) << c.name;
        EXPECT_EQ(g.draws(), g.random_script.values.size()) << c.name;
        const Cell to = c.probed ? c.from : Cell{c.from.x + c.dx, c.from.y + c.dy};
        EXPECT_EQ(fixture::cell_colour(g.frame(1), to.x, to.y), colour::slime[1]) << c.name;
        if (!c.probed) {
            EXPECT_EQ(fixture::cell_colour(g.frame(1), c.from.x, c.from.y), 0) << c.name;
        }
    }
}

TEST(GameEdges, PositionsAreSixteenBitAndWrapAsSuch)
{
    // No wall anywhere: the head runs on along the pixel rows, through the hidden
    // bytes and round, until huvudx passes 32,767 in frame 4095.
    Game g;
    g.rows = fixture::open_level();
    g.keep_frames = false;
    g.random_script.cell(160, 16).cell(176, 16).cell(200, 40).still(4100);
    int checked = 0;
    g.each_frame = [&](int k, const machine::HeadlessPc& m) {
        if (k < 4093 || k > 4097)
            return;
        const Frame f(m.screen(), m.screen() + machine::frame_buffer_size);
        const int x = static_cast<std::int16_t>(8 + 8 * k);
        EXPECT_EQ(fixture::cell_colour(f, x, 104), colour::segment) << "frame " << k;
        EXPECT_EQ(fixture::cell_colour(f, x - 8, 104), 0) << "frame " << k;
        EXPECT_EQ(byte(f, x + 4, 108), colour::segment) << "frame " << k;
        ++checked;
    };
    g.press(4100, keys::esc);
    g.run();
    EXPECT_EQ(g.frame_count(), 4100);
    EXPECT_EQ(checked, 5);
    EXPECT_EQ(g.score(), 0);
}

// The head's path: right along row 104, then down a row and back, and so on.
std::vector<Cell> meander(int cells)
{
    std::vector<Cell> path = {{8, 104}};
    int x = 8, y = 104, dx = 8;
    while (static_cast<int>(path.size()) <= cells) {
        if ((dx > 0 && x == 304) || (dx < 0 && x == 16)) {
            path.push_back({x, y += 8});
            dx = -dx;
        } else {
            path.push_back({x += dx, y});
        }
    }
    return path;
}

TEST(GameEdges, TheSnakeStopsGrowingAtNinetyNineButMoneyStillSoundsScoresAndMoves)
{
    // Money in front of the head in frames 2..101: 100 moneys, 98 of them grow.
    constexpr int last_eat = 101, frames = 215;
    const auto path = meander(frames);
    Game g;
    g.keys = fixture::steer(path);
    g.random_script = fixture::quiet(path[2].x, path[2].y);
    for (int k = 1; k <= frames; ++k) {
        g.random_script.stay().stay();
        if (k >= 2 && k < last_eat)
            g.random_script.cell(path[static_cast<std::size_t>(k + 1)].x, path[static_cast<std::size_t>(k + 1)].y);
        if (k == last_eat)
            g.random_script.cell(16, 32);  // out of the way
    }
    g.press(frames, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), frames);
    EXPECT_EQ(g.draws(), g.random_script.values.size());
    EXPECT_EQ(g.score(), 100);
    const auto sounds = fixture::events(g.pc, machine::HeadlessPc::Kind::sound);
    EXPECT_EQ(std::count_if(sounds.begin(), sounds.end(), [](const auto& e) { return e.divisor == 596; }), 100);
    for (int k = 1; k <= frames; ++k) {
        // Money number i (0-based, in frame i + 2) finds lengd min(i + 1, 99) and grows
        // the snake lengd frames later, unless lengd is already 99.
        int shown = 1;
        for (int i = 0; i < 100; ++i)
            shown += i + 1 < 99 && (i + 2) + (i + 1) <= k;
        ASSERT_EQ(fixture::cells_of(g.frame(k), colour::segment).size(), static_cast<std::size_t>(shown))
            << "frame " << k;
    }
    EXPECT_EQ(fixture::cell_colour(g.frame(last_eat), 16, 32), colour::money[0]);  // frame 101: sprite frame 0
}

// A board all of walls but a few open cells.
void walled(Game& g, std::initializer_list<Cell> open)
{
    g.rows = std::vector<std::string>(25, std::string(40, '1'));
    for (Cell c : open)
        fixture::wall(g.rows, c.x, c.y, false);
}

TEST(GameEdges, AStartUpPlacementNoCellCanPassEndsTheGameBeforeItsFirstFrame)
{
    struct Case {
        const char* name;
        std::vector<Cell> open;
    };
    const Case cases[] = {
        {"no cell for a slime", {{8, 104}}},
        {"no cell for the money", {{8, 104}, {160, 96}}},
    };
    for (const auto& c : cases) {
        Game g;
        g.rows = std::vector<std::string>(25, std::string(40, '1'));
        for (Cell o : c.open)
            fixture::wall(g.rows, o.x, o.y, false);
        g.random_script.cell(160, 96).cell(160, 96);  // used only where a slime can be placed
        g.run();
        EXPECT_EQ(g.frame_count(), 0) << c.name;
        EXPECT_EQ(g.pc.console_text(), "Your Score: 0\n") << c.name;
        const auto sounds = fixture::events(g.pc, machine::HeadlessPc::Kind::sound);
        ASSERT_EQ(sounds.size(), 3u) << c.name << ": the jingle alone";
        EXPECT_EQ(sounds[0].divisor, 1491);
        EXPECT_EQ(sounds[2].divisor, 1835);
        EXPECT_EQ(g.pc.dac()[7], (machine::Rgb{63, 31, 0}));
    }
}

TEST(GameEdges, ARePlacementNoCellCanPassLeavesTheMoneyAndEndsTheGameAfterThatFrame)
{
    Game g;
    walled(g, {{8, 104}, {16, 104}, {24, 104}, {8, 112}});
    g.random_script.cell(8, 112).cell(8, 112).cell(24, 104);
    g.random_script.stay().stay();       // frame 1
    g.random_script.move(0, -8).stay();  // frame 2: slime 0 onto the start cell, then the eat
    g.run();

    ASSERT_EQ(g.frame_count(), 2);
    EXPECT_EQ(g.score(), 1);
    EXPECT_EQ(fixture::cell_colour(g.frame(2), 24, 104), colour::money[1]);  // drawn over the head
    const auto sounds = fixture::events(g.pc, machine::HeadlessPc::Kind::sound);
    ASSERT_GE(sounds.size(), 3u);
    EXPECT_EQ(sounds[sounds.size() - 3].divisor, 1491);
    EXPECT_EQ(std::count_if(sounds.begin(), sounds.end(), [](const auto& e) { return e.divisor == 596; }), 1);
    EXPECT_EQ(g.pc.console_text(), "Your Score: 1\n");
}

TEST(GameEdges, APlacementThatFindsItsCellAfterManyMissesDrawsExactlyAsBefore)
{
    // The game of the test above with one more open cell, (200, 160), for the
    // re-placement; each case puts 1,500 misses before one of the placements.
    const char* cases[] = {"slime 0", "money", "re-placement"};
    for (int where = 0; where < 3; ++where) {
        Game g;
        walled(g, {{8, 104}, {16, 104}, {24, 104}, {8, 112}, {200, 160}});
        auto misses = [&](int at) {
            for (int n = 0; at == where && n < 1500; ++n)
                g.random_script.cell(8 * (n % 40), n % 2 ? 0 : 192);  // all walls
        };
        misses(0);
        g.random_script.cell(8, 112).cell(8, 112);
        misses(1);
        g.random_script.cell(24, 104);
        g.random_script.stay().stay();
        g.random_script.move(0, -8).stay();
        misses(2);
        g.random_script.cell(200, 160);
        g.random_script.stay().stay();
        g.run();

        ASSERT_EQ(g.frame_count(), 3) << cases[where];  // the head dies on the wall at (32, 104)
        EXPECT_EQ(g.draws(), g.random_script.values.size()) << cases[where];
        EXPECT_EQ(fixture::cell_colour(g.frame(1), 24, 104), colour::money[0]) << cases[where];
        EXPECT_EQ(fixture::cell_colour(g.frame(2), 8, 104), colour::slime[0]) << cases[where];
        EXPECT_EQ(fixture::cell_colour(g.frame(2), 200, 160), colour::money[1]) << cases[where];
        EXPECT_EQ(fixture::cell_colour(g.frame(3), 200, 160), colour::money[2]) << cases[where];
        EXPECT_EQ(g.score(), 1) << cases[where];
    }
}

}  // namespace
