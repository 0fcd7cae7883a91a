// Whole games about the snake: its first step, turns, growth, and what its head
// does with each class of colour it enters.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.h"

namespace {

using fixture::Cell;
using fixture::Game;
namespace colour = fixture::colour;
namespace keys = machine::keys;

using fixture::pocket0;
using fixture::pocket1;

TEST(GameSnake, FirstFrameDrawsTheHeadAtSixteenAndOnlyWipesTheStartCell)
{
    Game g;
    g.picture.fill_cell(8, 104, 30);  // the start cell shows a decoration; it is never drawn on
    g.random_script = fixture::quiet(200, 160).still(1);
    g.press(1, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 1);
    const auto& f = g.frame(1);
    EXPECT_EQ(fixture::cells_of(f, colour::segment), (std::set<Cell>{{16, 104}}));
    EXPECT_EQ(fixture::cell_colour(f, 8, 104), 0);
    EXPECT_EQ(fixture::changed(g.board(), f), (std::set<Cell>{{8, 104}, {16, 104}, {200, 160}, pocket0, pocket1}));
    EXPECT_EQ(g.draws(), g.random_script.values.size());
}

TEST(GameSnake, RunsStraightOneCellAFrameAndDiesOnTheWallItIsDrawnOver)
{
    Game g;
    g.random_script = fixture::quiet(200, 160).still(38);
    g.run();

    ASSERT_EQ(g.frame_count(), 38);  // (312, 104) is the border
    for (int k = 1; k <= 38; ++k)
        EXPECT_EQ(fixture::cells_of(g.frame(k), colour::segment), (std::set<Cell>{{8 + 8 * k, 104}})) << "frame " << k;
    EXPECT_EQ(g.score(), 0);
    EXPECT_EQ(g.pc.console_text(), "Your Score: 0\n");
}

struct Turns {
    const char* name;
    std::map<int, machine::Keystroke> keys;
    std::vector<Cell> heads;  // after frames 1, 2, ...
};

TEST(GameSnake, TurnsAQuarterAFrameAndTheDirectionWrapsBothWays)
{
    const Turns cases[] = {
        // 2 -> 1 -> 0 taken as 4 -> 3 -> 2
        {"left turns",
         {{2, keys::q}, {3, keys::q}, {4, keys::q}, {5, keys::q}},
         {{16, 104}, {16, 96}, {8, 96}, {8, 104}, {16, 104}, {24, 104}}},
        // 2 -> 3 -> 4 -> 5 taken as 1 -> 2
        {"right turns",
         {{2, keys::aring}, {3, keys::aring}, {4, keys::aring}, {5, keys::aring}},
         {{16, 104}, {16, 112}, {8, 112}, {8, 104}, {16, 104}, {24, 104}}},
        {"turn in the first frame", {{1, keys::aring}}, {{8, 112}, {8, 120}}},
    };
    for (const auto& c : cases) {
        Game g;
        const int n = static_cast<int>(c.heads.size());
        g.random_script = fixture::quiet(200, 160).still(n);
        for (auto [frame, key] : c.keys)
            g.press(frame, key);
        g.press(n, keys::esc);
        g.run();
        ASSERT_EQ(g.frame_count(), n) << c.name;
        for (int k = 1; k <= n; ++k)
            EXPECT_EQ(fixture::cells_of(g.frame(k), colour::segment),
                      (std::set<Cell>{c.heads[static_cast<std::size_t>(k - 1)]}))
                << c.name << ", frame " << k;
    }
}

// A game on the pocketed level whose head eats a picture pixel of 48 at the
// centre of its cell in each of the given frames, going right along row 104.
// Each eat sends the real money one cell further along row 160.
void eater(Game& g, const std::vector<int>& eats, int frames)
{
    g.random_script = fixture::quiet(200, 160);
    int moved = 0;
    for (int k = 1; k <= frames; ++k) {
        g.random_script.stay().stay();
        if (std::find(eats.begin(), eats.end(), k) != eats.end()) {
            g.picture.set(8 + 8 * k + 4, 104 + 4, 48);
            g.random_script.cell(208 + 8 * moved++, 160);
        }
    }
}

TEST(GameSnake, EachMoneyShowsAsOneMoreCellLengdFramesAfterItWasEaten)
{
    const std::vector<int> cases[] = {
        {1},       {1, 3},          {1, 3, 6}, {1, 3, 6, 10}, {1, 3, 6, 10, 15},  // lengd 1..5 at the last money
        {1, 2, 3}, {2, 3, 4, 5, 6}, {4, 6, 7},                                    // moneys close together
    };
    constexpr int frames = 30;
    for (const auto& eats : cases) {
        Game g;
        eater(g, eats, frames);
        g.press(frames, keys::esc);
        g.run();
        std::string name = "eats at";
        for (int e : eats) {
            name += ' ';  // two appends: GCC 12 at -O3 sees a false overlap in " " + to_string
            name += std::to_string(e);
        }
        ASSERT_EQ(g.frame_count(), frames) << name;
        EXPECT_EQ(g.score(), static_cast<int>(eats.size())) << name;
        EXPECT_EQ(g.draws(), g.random_script.values.size()) << name;
        for (int k = 1; k <= frames; ++k) {
            // The i-th money (0-based) finds lengd i + 1 and takes effect that many frames later.
            int shown = 1;
            for (std::size_t i = 0; i < eats.size(); ++i)
                shown += eats[i] + static_cast<int>(i) + 1 <= k;
            EXPECT_EQ(fixture::cells_of(g.frame(k), colour::segment).size(), static_cast<std::size_t>(shown))
                << name << ", frame " << k;
        }
    }
}

TEST(GameSnake, TheGrowthFramesEraseFallsOnTheCellErasedBeforeTheMoneyWhateverStandsThere)
{
    // Eaten in frame 3 at lengd 1: frame 4 erases again the cell frame 2 erased,
    // (16, 104), which slime 0 has just stepped onto.
    Game g;
    g.random_script.cell(16, 112).cell(fixture::pocket1_x, fixture::pocket1_y).cell(32, 104);
    g.random_script.still(3).cell(200, 160);
    g.random_script.move(0, -8).stay();  // frame 4
    g.random_script.still(1);
    g.press(5, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 5);
    EXPECT_EQ(g.draws(), g.random_script.values.size());
    EXPECT_EQ(fixture::cells_of(g.frame(3), colour::slime[0]), (std::set<Cell>{{16, 112}, pocket1}));
    EXPECT_EQ(fixture::cells_of(g.frame(4), colour::slime[0]), (std::set<Cell>{pocket1}));  // wiped by the tail
    EXPECT_EQ(fixture::cell_colour(g.frame(4), 16, 104), 0);
    EXPECT_EQ(fixture::cells_of(g.frame(4), colour::segment), (std::set<Cell>{{32, 104}, {40, 104}}));
    EXPECT_EQ(fixture::cells_of(g.frame(5), colour::slime[0]), (std::set<Cell>{{16, 104}, pocket1}));
}

TEST(GameSnake, ReversesOverTwoFramesAndRunsAlongsideItself)
{
    Game g;
    eater(g, {1, 3}, 11);  // length 3 from frame 5
    g.press(6, keys::aring);
    g.press(7, keys::aring);
    g.press(11, keys::esc);
    g.run();
    ASSERT_EQ(g.frame_count(), 11);
    EXPECT_EQ(fixture::cells_of(g.frame(6), colour::segment), (std::set<Cell>{{40, 104}, {48, 104}, {48, 112}}));
    EXPECT_EQ(fixture::cells_of(g.frame(7), colour::segment), (std::set<Cell>{{48, 104}, {48, 112}, {40, 112}}));
    EXPECT_EQ(fixture::cells_of(g.frame(11), colour::segment), (std::set<Cell>{{8, 112}, {16, 112}, {24, 112}}));
}

struct Circle {
    int length;
    std::vector<int> eats;  // settled before the circling starts
    int first_turn;
    bool dies;
    std::set<Cell> last_picture;  // the segments shown at the end
};

TEST(GameSnake, CirclesATwoByTwoBlockAtLengthThreeAndDiesOnItsTailAtFour)
{
    const Circle cases[] = {
        {3, {1, 3}, 6, false, {}},
        // The head steps onto the tail's cell; the tail erase then takes the head off the picture.
        {4, {1, 3, 6}, 10, true, {{80, 104}, {80, 112}, {72, 112}}},
        // At length 5 that cell is body, not tail: the head stays in the last picture.
        {5, {1, 3, 6, 10}, 15, true, {{120, 104}, {120, 112}, {112, 112}, {112, 104}}},
    };
    constexpr int frames = 80;
    for (const auto& c : cases) {
        Game g;
        eater(g, c.eats, frames);
        for (int k = c.first_turn; k < frames; ++k)
            g.press(k, keys::aring);
        g.press(frames, keys::esc);
        g.run();
        const int x = 8 + 8 * (c.first_turn - 1);  // the head before the first turn
        if (!c.dies) {
            ASSERT_EQ(g.frame_count(), frames) << "length " << c.length;
            const std::set<Cell> block = {{x - 8, 104}, {x, 104}, {x - 8, 112}, {x, 112}};
            for (int k = c.first_turn + 1; k < frames; ++k) {  // the last frame goes straight
                auto shown = fixture::cells_of(g.frame(k), colour::segment);
                EXPECT_EQ(shown.size(), 3u) << "frame " << k;
                EXPECT_TRUE(std::includes(block.begin(), block.end(), shown.begin(), shown.end())) << "frame " << k;
            }
        } else {
            ASSERT_EQ(g.frame_count(), c.first_turn + 2) << "length " << c.length;
            EXPECT_EQ(fixture::cells_of(g.frame(g.frame_count()), colour::segment), c.last_picture)
                << "length " << c.length;
        }
        EXPECT_EQ(g.score(), c.length - 1);
    }
}

struct Entered {
    unsigned char centre;
    enum { passes, dies, eats } outcome;
};

TEST(GameSnake, TheHeadPassesDiesOrEatsByTheColourAtTheCentreOfTheCellItEnters)
{
    const Entered cases[] = {
        {0, Entered::passes},  {1, Entered::dies},    {2, Entered::dies},     {23, Entered::dies},
        {24, Entered::passes}, {47, Entered::passes}, {48, Entered::eats},    {51, Entered::eats},
        {54, Entered::eats},   {55, Entered::passes}, {192, Entered::passes}, {255, Entered::passes},
    };
    for (const auto& c : cases) {
        Game g;
        g.picture.fill_cell(24, 104, 60);  // the rest of the cell never counts
        g.picture.set(28, 108, c.centre);
        g.random_script = fixture::quiet(200, 160).still(2);
        if (c.outcome == Entered::eats)
            g.random_script.cell(208, 160);
        if (c.outcome != Entered::dies)
            g.random_script.still(1);
        g.press(3, keys::esc);
        g.run();
        const int centre = c.centre;
        EXPECT_EQ(g.draws(), g.random_script.values.size()) << "centre " << centre;
        ASSERT_EQ(g.frame_count(), c.outcome == Entered::dies ? 2 : 3) << "centre " << centre;
        EXPECT_EQ(g.score(), c.outcome == Entered::eats ? 1 : 0) << "centre " << centre;
        EXPECT_EQ(fixture::cell_colour(g.frame(2), 24, 104), colour::segment) << "centre " << centre;
        if (c.outcome == Entered::passes) {  // once the tail has passed, the cell is blank
            EXPECT_EQ(fixture::cell_colour(g.frame(3), 24, 104), 0) << "centre " << centre;
        }
        if (c.outcome == Entered::eats) {  // lengd 1: the second cell shows one frame later
            EXPECT_EQ(fixture::cells_of(g.frame(3), colour::segment), (std::set<Cell>{{24, 104}, {32, 104}}));
        }
    }
}

// The path of the gap game: right along row 104 to E = (88, 104) in frame 10, a
// loop of six cells back onto E in frame 16, then a loop of four back onto E in
// frame 20, then right again. path[t] is the head after frame t.
std::vector<Cell> gap_path()
{
    std::vector<Cell> p;
    for (int t = 0; t <= 10; ++t)
        p.push_back({8 + 8 * t, 104});
    const std::vector<Cell> loops = {
        {96, 104}, {104, 104}, {104, 112}, {96, 112},  {88, 112}, {88, 104},  // frames 11..16
        {88, 96},  {80, 96},   {80, 104},  {88, 104},                         // frames 17..20
        {96, 104}, {104, 104}, {112, 104}, {120, 104},                        // frames 21..24
    };
    p.insert(p.end(), loops.begin(), loops.end());
    return p;
}

TEST(GameSnake, TheGrowthEraseCutsAGapInABodyThatCameBackAndTheHeadPassesTheGap)
{
    // Moneys in frames 1, 3 and 6 make lengd 4, shown from frame 9 on; frame 14
    // then erases E, the head of frame 10. Money in frame 15 (lengd L = 4, on
    // (88, 112)) makes frame 19 erase E again, where the head of frame 16 stands.
    constexpr Cell e{88, 104};
    constexpr int frames = 24;
    for (bool fifth_eat : {true, false}) {
        Game g;
        const std::vector<int> eats = fifth_eat ? std::vector<int>{1, 3, 6, 15} : std::vector<int>{1, 3, 6};
        const auto path = gap_path();
        g.random_script = fixture::quiet(200, 160);
        int moved = 0;
        for (int k = 1; k <= frames; ++k) {
            g.random_script.stay().stay();
            if (std::find(eats.begin(), eats.end(), k) != eats.end()) {
                const Cell c = path[static_cast<std::size_t>(k)];
                g.picture.set(c.x + 4, c.y + 4, 48);
                g.random_script.cell(208 + 8 * moved++, 160);
            }
        }
        g.keys = fixture::steer(path);
        g.press(frames, keys::esc);
        g.run();
        const auto shown = [&](int k) { return fixture::cells_of(g.frame(k), colour::segment); };

        if (!fifth_eat) {
            // Without the money E still holds the tail in frame 20: the head dies there,
            // and the tail erase takes it off the last picture.
            ASSERT_EQ(g.frame_count(), 20);
            EXPECT_EQ(g.score(), 3);
            EXPECT_EQ(shown(20), (std::set<Cell>{{88, 96}, {80, 96}, {80, 104}}));
            continue;
        }
        ASSERT_EQ(g.frame_count(), frames);
        EXPECT_EQ(g.draws(), g.random_script.values.size());
        EXPECT_EQ(g.score(), 4);
        EXPECT_EQ(shown(18), (std::set<Cell>{{88, 112}, e, {88, 96}, {80, 96}}));
        // Frame 19: five cells long, but E between (88, 96) and (88, 112) is blank.
        EXPECT_EQ(fixture::cell_colour(g.frame(19), e.x, e.y), 0);
        EXPECT_EQ(shown(19), (std::set<Cell>{{88, 112}, {88, 96}, {80, 96}, {80, 104}}));
        // Frame 20: the head enters the gap, probes 0 and is drawn there.
        EXPECT_EQ(shown(20), (std::set<Cell>{{88, 96}, {80, 96}, {80, 104}, e}));
        // Frame 21: the tail reaches the head of frame 16, the same cell, and wipes
        // the head of frame 20 that stands on it.
        EXPECT_EQ(fixture::cell_colour(g.frame(21), e.x, e.y), 0);
        EXPECT_EQ(shown(21), (std::set<Cell>{{88, 96}, {80, 96}, {80, 104}, {96, 104}}));
        EXPECT_EQ(shown(24), (std::set<Cell>{{96, 104}, {104, 104}, {112, 104}, {120, 104}}));
    }
}

}  // namespace
