// Whole games about the money: where it is placed, its 0, 1, 2, 1 cycle, and
// what the head eats.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using fixture::Cell;
using fixture::Game;
namespace colour = fixture::colour;
namespace keys = machine::keys;

constexpr Cell pocket0{fixture::pocket0_x, fixture::pocket0_y};

int at(const Game& g, int frame, Cell c) { return fixture::cell_colour(g.frame(frame), c.x, c.y); }

// The sprite frame drawn in game frame k (1, 2, ...).
int cycle(int k)
{
    constexpr int frames[4] = {0, 1, 2, 1};
    return frames[(k - 1) % 4];
}

TEST(GameMoney, PlacementKeepsOffBothSlimesAndTheStartCellByPositionAndOffNonZeroCentres)
{
    Game g;
    g.random.cell(160, 96).cell(176, 96);  // the slimes, not drawn yet
    g.random.cell(160, 96).cell(176, 96).cell(8, 104).cell(0, 0).cell(168, 96);
    g.random.stay().stay();
    g.press(1, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 1);
    EXPECT_EQ(g.draws.size(), g.random.values.size());
    EXPECT_EQ(fixture::cells_of(g.frame(1), colour::money[0]), (std::set<Cell>{{168, 96}}));
    EXPECT_EQ(fixture::cells_of(g.frame(1), colour::slime[0]), (std::set<Cell>{{160, 96}, {176, 96}}));
}

TEST(GameMoney, CyclesZeroOneTwoOneAndKeepsItsCycleAtTheNewCellAfterAnEat)
{
    Game g;
    g.random = fixture::quiet(24, 104).still(2).cell(200, 160).still(8);  // eaten in frame 2
    g.press(10, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 10);
    EXPECT_EQ(g.draws.size(), g.random.values.size());
    EXPECT_EQ(g.score(), 1);
    EXPECT_EQ(at(g, 1, {24, 104}), colour::money[0]);
    EXPECT_EQ(at(g, 2, {24, 104}), colour::segment);  // the head is drawn over the money it eats
    for (int k = 2; k <= 10; ++k) {
        EXPECT_EQ(at(g, k, {200, 160}), colour::money[cycle(k)]) << "frame " << k;
        for (int f = 0; f < 3; ++f)
            EXPECT_EQ(fixture::cells_of(g.frame(k), colour::money[f]).size(), f == cycle(k) ? 1u : 0u) << "frame " << k;
    }
}

TEST(GameMoney, OnTheHeadsFirstCellItIsNotEatenInFrameOneButDrawnOverTheHead)
{
    Game g;
    g.random = fixture::quiet(16, 104).still(6);
    g.press(6, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 6);
    EXPECT_EQ(g.draws.size(), g.random.values.size());
    EXPECT_EQ(g.score(), 0);
    // Frame 2's tail erase falls on the money's cell; the money is drawn after it.
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(at(g, k, {16, 104}), colour::money[cycle(k)]) << "frame " << k;
    EXPECT_EQ(fixture::cells_of(g.frame(6), colour::segment), (std::set<Cell>{{56, 104}}));
}

TEST(GameMoney, AnyCentreOf48To54IsEatenAndTheRealMoneyJumpsLeavingItsLastPicture)
{
    for (unsigned char centre : {48, 52, 54}) {
        Game g;
        g.picture.fill_cell(32, 104, 70);
        g.picture.set(36, 108, centre);
        g.random = fixture::quiet(200, 160).still(3).cell(208, 160).still(1);
        g.press(4, keys::esc);
        g.run();
        const int c = centre;
        ASSERT_EQ(g.frame_count(), 4) << c;
        EXPECT_EQ(g.draws.size(), g.random.values.size()) << c;
        EXPECT_EQ(g.score(), 1) << c;
        EXPECT_EQ(at(g, 4, {200, 160}), colour::money[1]) << c;  // as frame 2 drew it, never erased
        EXPECT_EQ(at(g, 3, {208, 160}), colour::money[2]) << c;
        EXPECT_EQ(at(g, 4, {208, 160}), colour::money[1]) << c;
        EXPECT_EQ(fixture::cells_of(g.frame(4), colour::segment), (std::set<Cell>{{32, 104}, {40, 104}})) << c;
    }
}

struct Shown {
    unsigned char centre;  // of money sprite frame 1, which the head meets in frame 3
    int frames, score;
};

TEST(GameMoney, ASpriteFrameCountsForTheHeadByItsOwnCentre)
{
    const Shown cases[] = {{49, 4, 1}, {0, 4, 0}, {30, 4, 0}, {7, 3, 0}};
    for (const auto& c : cases) {
        Game g;
        g.picture.set(8 * 6 + 4, 4, c.centre);
        g.random = fixture::quiet(32, 104).still(3);
        if (c.score)
            g.random.cell(200, 160);
        g.random.still(1);
        g.press(4, keys::esc);
        g.run();
        const int centre = c.centre;
        ASSERT_EQ(g.frame_count(), c.frames) << centre;
        EXPECT_EQ(g.score(), c.score) << centre;
        // Not eaten, it stays on its cell and is drawn over the head.
        if (!c.score) {
            EXPECT_EQ(at(g, 3, {32, 104}), colour::money[2]) << centre;
        }
    }
}

TEST(GameMoney, MoneyFramesInTheStripAreEatenToo)
{
    Game g;
    fixture::wall(g.rows, 40, 0, false);  // uncover the strip's money frame 0 at (40, 0)
    g.random = fixture::quiet(200, 160).still(17).cell(208, 160);
    g.press(5, keys::q);
    g.press(17, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 17);
    EXPECT_EQ(g.draws.size(), g.random.values.size());
    EXPECT_EQ(g.score(), 1);
    EXPECT_EQ(at(g, 17, {40, 0}), colour::segment);
    EXPECT_EQ(at(g, 17, {208, 160}), colour::money[cycle(17)]);
}

TEST(GameMoney, RePlacementTestsTheCentreAloneSoTheStartCellAndTheHeadsNeighboursQualify)
{
    Game g;
    g.random = fixture::quiet(24, 104).still(2);
    // Rejected: a slime, the head just drawn, the body cell the tail has not yet left, a wall.
    g.random.cell(pocket0.x, pocket0.y).cell(24, 104).cell(16, 104).cell(0, 96).cell(8, 104);
    g.random.still(1);
    g.press(3, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 3);
    EXPECT_EQ(g.draws.size(), g.random.values.size());
    EXPECT_EQ(at(g, 2, {8, 104}), colour::money[1]);
    EXPECT_EQ(at(g, 3, {8, 104}), colour::money[2]);
    EXPECT_EQ(at(g, 2, pocket0), colour::slime[0]);
}

}  // namespace
