// Whole games about the money: where it is placed, its 0, 1, 2, 1 cycle, and
// what the head eats.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using fixture::Cell;
using fixture::Game;
namespace colour = fixture::colour;
namespace keys = machine::keys;

using fixture::pocket0;

// The sprite frame drawn in game frame k (1, 2, ...).
int cycle(int k)
{
    constexpr int frames[4] = {0, 1, 2, 1};
    return frames[(k - 1) % 4];
}

TEST(GameMoney, PlacementKeepsOffBothSlimesAndTheStartCellByPositionAndOffNonZeroCentres)
{
    Game g;
    g.random_script.cell(160, 96).cell(176, 96);  // the slimes, not drawn yet
    g.random_script.cell(160, 96).cell(176, 96).cell(8, 104).cell(0, 0).cell(168, 96);
    g.random_script.stay().stay();
    g.press(1, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 1);
    EXPECT_EQ(g.draws(), g.random_script.values.size());
    EXPECT_EQ(fixture::cells_of(g.frame(1), colour::money[0]), (std::set<Cell>{{168, 96}}));
    EXPECT_EQ(fixture::cells_of(g.frame(1), colour::slime[0]), (std::set<Cell>{{160, 96}, {176, 96}}));
}

TEST(GameMoney, CyclesZeroOneTwoOneAndKeepsItsCycleAtTheNewCellAfterAnEat)
{
    Game g;
    g.random_script = fixture::quiet(24, 104).still(2).cell(200, 160).still(8);  // eaten in frame 2
    g.press(10, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 10);
    EXPECT_EQ(g.draws(), g.random_script.values.size());
    EXPECT_EQ(g.score(), 1);
    EXPECT_EQ(g.cell_colour(1, {24, 104}), colour::money[0]);
    EXPECT_EQ(g.cell_colour(2, {24, 104}), colour::segment);  // the head is drawn over the money it eats
    for (int k = 2; k <= 10; ++k) {
        EXPECT_EQ(g.cell_colour(k, {200, 160}), colour::money[cycle(k)]) << "frame " << k;
        for (int f = 0; f < 3; ++f)
            EXPECT_EQ(fixture::cells_of(g.frame(k), colour::money[f]).size(), f == cycle(k) ? 1u : 0u) << "frame " << k;
    }
}

TEST(GameMoney, OnTheHeadsFirstCellItIsNotEatenInFrameOneButDrawnOverTheHead)
{
    Game g;
    g.random_script = fixture::quiet(16, 104).still(6);
    g.press(6, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 6);
    EXPECT_EQ(g.draws(), g.random_script.values.size());
    EXPECT_EQ(g.score(), 0);
    // Frame 2's tail erase falls on the money's cell; the money is drawn after it.
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(g.cell_colour(k, {16, 104}), colour::money[cycle(k)]) << "frame " << k;
    EXPECT_EQ(fixture::cells_of(g.frame(6), colour::segment), (std::set<Cell>{{56, 104}}));
}

TEST(GameMoney, AnyCentreOf48To54IsEatenAndTheRealMoneyJumpsLeavingItsLastPicture)
{
    for (unsigned char centre : {48, 52, 54}) {
        Game g;
        g.picture.fill_cell(32, 104, 70);
        g.picture.set(36, 108, centre);
        g.random_script = fixture::quiet(200, 160).still(3).cell(208, 160).still(1);
        g.press(4, keys::esc);
        g.run();
        const int c = centre;
        ASSERT_EQ(g.frame_count(), 4) << c;
        EXPECT_EQ(g.draws(), g.random_script.values.size()) << c;
        EXPECT_EQ(g.score(), 1) << c;
        EXPECT_EQ(g.cell_colour(4, {200, 160}), colour::money[1]) << c;  // as frame 2 drew it, never erased
        EXPECT_EQ(g.cell_colour(3, {208, 160}), colour::money[2]) << c;
        EXPECT_EQ(g.cell_colour(4, {208, 160}), colour::money[1]) << c;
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
        g.random_script = fixture::quiet(32, 104).still(3);
        if (c.score)
            g.random_script.cell(200, 160);
        g.random_script.still(1);
        g.press(4, keys::esc);
        g.run();
        const int centre = c.centre;
        ASSERT_EQ(g.frame_count(), c.frames) << centre;
        EXPECT_EQ(g.score(), c.score) << centre;
        // Not eaten, it stays on its cell and is drawn over the head.
        if (!c.score) {
            EXPECT_EQ(g.cell_colour(3, {32, 104}), colour::money[2]) << centre;
        }
    }
}

TEST(GameMoney, MoneyFramesInTheStripAreEatenToo)
{
    Game g;
    fixture::wall(g.rows, 40, 0, false);  // uncover the strip's money frame 0 at (40, 0)
    g.random_script = fixture::quiet(200, 160).still(17).cell(208, 160);
    g.press(5, keys::q);
    g.press(17, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 17);
    EXPECT_EQ(g.draws(), g.random_script.values.size());
    EXPECT_EQ(g.score(), 1);
    EXPECT_EQ(g.cell_colour(17, {40, 0}), colour::segment);
    EXPECT_EQ(g.cell_colour(17, {208, 160}), colour::money[cycle(17)]);
}

TEST(GameMoney, RePlacementTestsTheCentreAloneSoTheStartCellAndTheHeadsNeighboursQualify)
{
    Game g;
    g.random_script = fixture::quiet(24, 104).still(2);
    // Rejected: a slime, the head just drawn, the body cell the tail has not yet left, a wall.
    g.random_script.cell(pocket0.x, pocket0.y).cell(24, 104).cell(16, 104).cell(0, 96).cell(8, 104);
    g.random_script.still(1);
    g.press(3, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 3);
    EXPECT_EQ(g.draws(), g.random_script.values.size());
    EXPECT_EQ(g.cell_colour(2, {8, 104}), colour::money[1]);
    EXPECT_EQ(g.cell_colour(3, {8, 104}), colour::money[2]);
    EXPECT_EQ(g.cell_colour(2, pocket0), colour::slime[0]);
}

struct Replaced {
    const char* name;
    Cell slime0;         // stays on its cell in every frame
    Cell decoration;     // a picture cell with only its centre pixel set, to 60
    Cell rejected;       // drawn first by the re-placement: a non-zero centre
    Cell accepted;       // drawn next: centre 0
    int rejected_shows;  // its colour at the end of the eat frame, or -1 when not kept
};

TEST(GameMoney, RePlacementTakesTheStartCellOrACellNextToASlimeOrTheHeadAfterANonZeroCentre)
{
    // The money starts on (24, 104) and is eaten by the head's second step.
    const Replaced cases[] = {
        {"start cell after the body", pocket0, {160, 40}, {16, 104}, {8, 104}, -1},
        {"beside a slime after the slime", {200, 64}, {160, 40}, {200, 64}, {208, 64}, colour::slime[0]},
        {"diagonal to a slime after a decoration", {200, 64}, {208, 72}, {208, 72}, {192, 72}, 60},
        {"below the head after the head", pocket0, {160, 40}, {24, 104}, {24, 112}, colour::segment},
    };
    for (const auto& c : cases) {
        Game g;
        g.picture.set(c.decoration.x + 4, c.decoration.y + 4, 60);
        g.random_script.cell(c.slime0.x, c.slime0.y).cell(fixture::pocket1_x, fixture::pocket1_y).cell(24, 104);
        g.random_script.still(2).cell(c.rejected.x, c.rejected.y).cell(c.accepted.x, c.accepted.y).still(1);
        g.press(3, keys::esc);
        g.run();

        ASSERT_EQ(g.frame_count(), 3) << c.name;
        EXPECT_EQ(g.draws(), g.random_script.values.size()) << c.name;
        EXPECT_EQ(g.score(), 1) << c.name;
        EXPECT_EQ(g.cell_colour(2, c.slime0), colour::slime[0]) << c.name;
        EXPECT_EQ(g.cell_colour(2, {24, 104}), colour::segment) << c.name;
        if (c.rejected_shows >= 0) {
            EXPECT_EQ(g.frame(2).at(static_cast<std::size_t>((c.rejected.y + 4) * 320 + c.rejected.x + 4)),
                      c.rejected_shows)
                << c.name;
        }
        // Drawn at the new cell at the end of the eat frame, the cycle going on.
        EXPECT_EQ(fixture::cells_of(g.frame(2), colour::money[1]), (std::set<Cell>{c.accepted})) << c.name;
        EXPECT_EQ(fixture::cells_of(g.frame(3), colour::money[2]), (std::set<Cell>{c.accepted})) << c.name;
    }
}

}  // namespace
