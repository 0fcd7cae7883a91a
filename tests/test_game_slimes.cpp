// Whole games about the slimes: placement, the random step, the wiped path, two
// slimes on one cell, and which of their sprite frames kill.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using fixture::Cell;
using fixture::Game;
namespace colour = fixture::colour;
namespace keys = machine::keys;

using fixture::pocket1;

// Slime 0 placed at s0 at the first try, slime 1 in its pocket, the money at m.
fixture::Script start(Cell s0, Cell m = {100, 160})
{
    fixture::Script s;
    s.cell(s0.x, s0.y).cell(pocket1.x, pocket1.y).cell(m.x, m.y);
    return s;
}

TEST(GameSlimes, WipeEveryCellTheyLeaveAndMayEnterACellWhoseCentreAloneIsZero)
{
    Game g;
    for (int x : {200, 208, 216}) {
        g.picture.fill_cell(x, 80, 60);
        g.picture.set(x + 4, 84, 0);
    }
    g.random_script = start({200, 80});
    g.random_script.move(8, 0, 1).stay();  // frame 1
    g.random_script.move(8, 0, 2).stay();  // frame 2
    g.press(2, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 2);
    EXPECT_EQ(g.cell_colour(1, {200, 80}), 0);  // the placement cell is blanked by the first move
    EXPECT_EQ(g.cell_colour(1, {208, 80}), colour::slime[1]);
    EXPECT_EQ(g.cell_colour(1, {216, 80}), -1);  // still the picture
    EXPECT_EQ(g.cell_colour(2, {208, 80}), 0);
    EXPECT_EQ(g.cell_colour(2, {216, 80}), colour::slime[2]);
    EXPECT_EQ(g.draws(), g.random_script.values.size());
}

TEST(GameSlimes, RetryBothOffsetsFromTheirOwnCellUntilTheCandidateCentreIsZero)
{
    Game g;
    fixture::wall(g.rows, 208, 80);
    g.picture.set(212, 76, 60);  // one pixel, the centre of (208, 72)
    g.random_script = start({200, 80});
    g.random_script.attempt(8, 0).attempt(8, -8).attempt(0, 8).frame(2).stay();  // frame 1: two misses
    g.random_script.attempt(0, -8).frame(0).stay();                              // frame 2: back again
    g.press(2, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 2);
    EXPECT_EQ(g.draws(), g.random_script.values.size());
    EXPECT_EQ(g.cell_colour(1, {200, 88}), colour::slime[2]);
    EXPECT_EQ(g.cell_colour(1, {200, 80}), 0);
    EXPECT_EQ(g.cell_colour(1, {208, 80}), colour::wall);
    EXPECT_EQ(g.cell_colour(2, {200, 80}), colour::slime[0]);
    EXPECT_EQ(g.cell_colour(2, {200, 88}), 0);
    EXPECT_EQ(g.cell_colour(2, {208, 72}), -1);  // the picture's pixel is untouched
}

TEST(GameSlimes, ASlimeWithEveryNeighbourBlockedStaysAndShowsARandomFrame)
{
    Game g;
    g.random_script = fixture::quiet(100, 160);
    const int frames[] = {2, 0, 1};
    for (int f : frames) {
        g.random_script.stay();
        for (int dy : {-8, 0, 8})
            for (int dx : {-8, 0, 8})
                if (dx != 0 || dy != 0)
                    g.random_script.attempt(dx, dy);
        g.random_script.stay(f);
    }
    g.press(3, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 3);
    EXPECT_EQ(g.draws(), g.random_script.values.size());
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(g.cell_colour(k, pocket1), colour::slime[frames[k - 1]]) << "frame " << k;
}

TEST(GameSlimes, StepToAnyOfTheNineCellsDiagonalsIncluded)
{
    for (int dy : {-8, 0, 8})
        for (int dx : {-8, 0, 8}) {
            Game g;
            g.random_script = start({160, 96});
            g.random_script.move(dx, dy, 1).stay();
            g.press(1, keys::esc);
            g.run();
            ASSERT_EQ(g.frame_count(), 1);
            EXPECT_EQ(g.cell_colour(1, {160 + dx, 96 + dy}), colour::slime[1]) << dx << ", " << dy;
            EXPECT_EQ(fixture::cells_of(g.frame(1), colour::slime[1]), (std::set<Cell>{{160 + dx, 96 + dy}}));
        }
}

struct Sharing {
    const char* name;
    Cell step0, step1;  // the two slimes' steps in frame 1 (both then stay)
    std::map<Cell, int> frame1, frame2;
};

TEST(GameSlimes, TwoSlimesPlacedOnOneCell)
{
    const Sharing cases[] = {
        // Slime 1's erase takes off the sprite slime 0 has just drawn.
        {"both stay", {0, 0}, {0, 0}, {{{160, 96}, colour::slime[2]}}, {{{160, 96}, colour::slime[1]}}},
        {"slime 1 leaves",
         {0, 0},
         {8, 0},
         {{{160, 96}, 0}, {{168, 96}, colour::slime[2]}},
         {{{160, 96}, colour::slime[0]}, {{168, 96}, colour::slime[1]}}},
        {"slime 0 leaves",
         {-8, 0},
         {0, 0},
         {{{152, 96}, colour::slime[0]}, {{160, 96}, colour::slime[2]}},
         {{{152, 96}, colour::slime[0]}, {{160, 96}, colour::slime[1]}}},
    };
    for (const auto& c : cases) {
        Game g;
        g.random_script.cell(160, 96).cell(160, 96).cell(100, 160);
        g.random_script.move(c.step0.x, c.step0.y, 0).move(c.step1.x, c.step1.y, 2);
        g.random_script.stay(0).stay(1);
        g.press(2, keys::esc);
        g.run();
        ASSERT_EQ(g.frame_count(), 2) << c.name;
        EXPECT_EQ(g.draws(), g.random_script.values.size()) << c.name;
        for (auto [cell, want] : c.frame1)
            EXPECT_EQ(g.cell_colour(1, cell), want) << c.name << ", frame 1 at " << cell;
        for (auto [cell, want] : c.frame2)
            EXPECT_EQ(g.cell_colour(2, cell), want) << c.name << ", frame 2 at " << cell;
    }
}

TEST(GameSlimes, ApartNeitherStepsOntoTheOthersCellWhileItShowsANonZeroCentre)
{
    Game g;
    g.random_script.cell(160, 96).cell(176, 96).cell(100, 160);
    // Frame 1: slime 0 steps between them; slime 1 cannot follow it there.
    g.random_script.move(8, 0, 0).attempt(-8, 0).stay(0);
    // Frame 2: slime 0 cannot step onto slime 1 where it was drawn in frame 1.
    g.random_script.attempt(8, 0).move(0, 8, 0).stay(0);
    g.press(2, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 2);
    EXPECT_EQ(g.draws(), g.random_script.values.size());
    EXPECT_EQ(fixture::cells_of(g.frame(1), colour::slime[0]), (std::set<Cell>{{168, 96}, {176, 96}}));
    EXPECT_EQ(fixture::cells_of(g.frame(2), colour::slime[0]), (std::set<Cell>{{168, 104}, {176, 96}}));
}

TEST(GameSlimes, ASpriteFrameWithAZeroCentreLetsTheOtherSlimeOntoItsCell)
{
    Game g;
    g.picture.set(8 * 3 + 4, 4, 0);  // slime frame 1's centre
    g.random_script.cell(160, 96).cell(176, 96).cell(100, 160);
    g.random_script.move(8, 0, 1).move(-8, 0, 2);
    g.press(1, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 1);
    EXPECT_EQ(g.draws(), g.random_script.values.size());
    EXPECT_EQ(g.cell_colour(1, {168, 96}), colour::slime[2]);
    EXPECT_EQ(g.cell_colour(1, {160, 96}), 0);
    EXPECT_EQ(g.cell_colour(1, {176, 96}), 0);
}

TEST(GameSlimes, MayStepOntoTheMoneyOnlyBeforeItIsFirstDrawn)
{
    Game g;
    g.random_script = start({192, 80}, {200, 80});
    g.random_script.move(8, 0, 0).stay();           // frame 1: onto the money's cell
    g.random_script.move(8, 0, 0).stay();           // frame 2: on, wiping the money
    g.random_script.attempt(-8, 0).stay(0).stay();  // frame 3: the money blocks the way back
    g.press(3, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 3);
    EXPECT_EQ(g.draws(), g.random_script.values.size());
    EXPECT_EQ(g.cell_colour(1, {200, 80}), colour::money[0]);  // drawn over the slime
    EXPECT_EQ(g.cell_colour(2, {200, 80}), colour::money[1]);
    EXPECT_EQ(g.cell_colour(2, {208, 80}), colour::slime[0]);
    EXPECT_EQ(g.cell_colour(3, {208, 80}), colour::slime[0]);
    EXPECT_EQ(g.cell_colour(3, {200, 80}), colour::money[2]);
}

TEST(GameSlimes, PlacementSkipsNonZeroCentresAndTheStartCellOnlySoTheHeadCanDieInFrameOne)
{
    Game g;
    g.picture.set(124, 52, 60);                                    // the centre of (120, 48)
    g.random_script.cell(8, 104).cell(0, 0).cell(120, 48).cell(16, 104);  // slime 0: three misses
    g.random_script.cell(16, 104);                                        // slime 1 on slime 0's cell
    g.random_script.cell(24, 104);                                        // the money next to them
    g.random_script.stay(0).stay(1);
    g.run();

    ASSERT_EQ(g.frame_count(), 1);  // slime 1's frame 1 (colour 4) kills
    EXPECT_EQ(g.draws(), g.random_script.values.size());
    EXPECT_EQ(g.cell_colour(1, {16, 104}), colour::segment);
    EXPECT_EQ(g.cell_colour(1, {24, 104}), colour::money[0]);
    EXPECT_EQ(g.score(), 0);
}

TEST(GameSlimes, OnlyASpriteFrameWithADeadlyCentreKillsAndASurvivedSlimeWipesTheSegment)
{
    for (int f : {0, 1, 2}) {
        Game g;
        g.picture.set(8 * 3 + 4, 4, 0);   // slime frame 1: centre 0
        g.picture.set(8 * 4 + 4, 4, 60);  // slime frame 2: centre 60, passed
        g.picture.set(20, 108, 48);       // eaten in frame 1: length 2 from frame 2
        g.random_script = start({24, 112});
        g.random_script.stay().stay().cell(200, 160);  // frame 1
        g.random_script.move(0, -8, f).stay();         // frame 2: into the head's way
        g.random_script.move(0, 8, 0).stay();          // frame 3: off again
        g.press(3, keys::esc);
        g.run();
        const bool dies = f == 0;
        ASSERT_EQ(g.frame_count(), dies ? 2 : 3) << "slime frame " << f;
        EXPECT_EQ(g.cell_colour(2, {24, 104}), colour::segment) << "slime frame " << f;
        if (!dies) {  // the slime's erase leaves a gap where the snake still is
            EXPECT_EQ(g.cell_colour(3, {24, 104}), 0) << "slime frame " << f;
            EXPECT_EQ(fixture::cells_of(g.frame(3), colour::segment), (std::set<Cell>{{32, 104}}))
                << "slime frame " << f;
            EXPECT_EQ(g.cell_colour(3, {24, 112}), colour::slime[0]) << "slime frame " << f;
        }
    }
}

}  // namespace
