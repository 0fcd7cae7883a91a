// Whole games about what reaches the screen: every sprite is drawn pixel for
// pixel as the strip shows it, and before the first frame only the picture and
// the walls are there.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using fixture::Cell;
using fixture::Frame;
using fixture::Game;
using fixture::pocket0;
using fixture::pocket1;
namespace keys = machine::keys;

// Sprites whose 64 pixels all differ, keeping the plain strip's centres.
void patterned(fixture::Picture& p)
{
    constexpr unsigned char centres[8] = {1, 2, 3, 4, 5, 48, 49, 50};
    for (int k = 0; k < 8; ++k)
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
                p.set(8 * k + i, j,
                      static_cast<unsigned char>(i == 4 && j == 4 ? centres[k] : 100 + 8 * j + i + k % 2));
}

// Whether cell c shows sprite k of the picture's strip exactly.
bool shows(const Frame& f, const fixture::Picture& p, Cell c, int k)
{
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            if (f.at(static_cast<std::size_t>((c.y + j) * 320 + c.x + i)) !=
                p.pixels[static_cast<std::size_t>(j * 320 + 8 * k + i)])
                return false;
    return true;
}

TEST(GameDrawing, EverySpriteIsDrawnPixelForPixelAsTheStripShowsIt)
{
    Game g;
    patterned(g.picture);
    g.random_script = fixture::quiet(200, 160);
    g.random_script.stay(2).stay(0).stay(1).stay(2).stay(0).stay(1);  // slime 0, slime 1 in frames 1..3
    g.press(3, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 3);
    EXPECT_EQ(g.draws(), g.random_script.values.size());
    const struct {
        int frame;
        Cell cell;
        int sprite;
    } cases[] = {
        {1, {0, 0}, 0},     {1, {312, 192}, 0}, {1, {pocket0.x - 8, 8}, 0},  // walls
        {1, {16, 104}, 1},  {2, {24, 104}, 1},  {3, {32, 104}, 1},           // the head
        {1, pocket0, 4},    {1, pocket1, 2},    {2, pocket0, 3},
        {2, pocket1, 4},    {3, pocket0, 2},    {3, pocket1, 3},
        {1, {200, 160}, 5}, {2, {200, 160}, 6}, {3, {200, 160}, 7},  // money 0, 1, 2
    };
    for (const auto& c : cases)
        EXPECT_TRUE(shows(g.frame(c.frame), g.picture, c.cell, c.sprite))
            << "frame " << c.frame << ", cell " << c.cell << ", sprite " << c.sprite;
}

TEST(GameDrawing, BeforeTheFirstFrameOnlyThePictureAndTheWallsAreOnTheScreen)
{
    // Frame 1 draws the slimes, the head and the money and erases the start cell;
    // every other cell is as the picture and the level made it.
    Game g;
    patterned(g.picture);
    for (int x = 64; x < 320; x += 24)
        g.picture.fill_cell(x, 64, static_cast<unsigned char>(x / 2));  // some decoration
    g.picture.fill_cell(8, 104, 30);
    g.random_script = fixture::quiet(200, 160).still(1);
    g.press(1, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 1);
    EXPECT_EQ(fixture::changed(g.board(), g.frame(1)),
              (std::set<Cell>{{8, 104}, {16, 104}, {200, 160}, pocket0, pocket1}));
}

}  // namespace
