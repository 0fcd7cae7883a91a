// The level file: only byte 49 makes a wall, and rows are found by position alone.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.h"
#include "game/level.h"

namespace {

using machine::HeadlessPc;
using Bytes = std::vector<unsigned char>;

// The cells that got a wall (the wall sprite is all colour 1 on a blank screen).
std::vector<std::pair<int, int>> walls(const Bytes* file)
{
    HeadlessPc pc;
    if (file)
        pc.add_file("tovkel02.dat", *file);
    pc.set_mode(machine::mode_graphics);
    sprite block;
    for (auto& column : block)
        for (auto& p : column)
            p = 1;
    machine::InputStream banfil;
    ritabana(pc, banfil, block, pc.frame_buffer());
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < 200; y += 8)
        for (int x = 0; x < 320; x += 8) {
            int n = 0;
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i)
                    n += pc.pixel(x + i, y + j) == 1;
            EXPECT_TRUE(n == 0 || n == 64) << "a partial wall at " << x << ", " << y;
            if (n == 64)
                out.emplace_back(x / 8, y / 8);
        }
    return out;
}

std::vector<std::pair<int, int>> walls(const Bytes& file) { return walls(&file); }

std::vector<std::string> blank() { return std::vector<std::string>(25, std::string(40, '.')); }

TEST(Level, OnlyByte49MakesAWall)
{
    auto rows = blank();
    rows[3] =
        "1"
        "0"
        " "
        "#"
        "l"
        "I"
        "|"
        "1" +
        std::string(32, '.');
    EXPECT_EQ(walls(fixture::level(rows)), (std::vector<std::pair<int, int>>{{0, 3}, {7, 3}}));
}

TEST(Level, LineEndBytesAreNeverWalls) { EXPECT_TRUE(walls(fixture::level(blank(), "11")).empty()); }

TEST(Level, LfOnlyFileIsReadOutOfStep)
{
    auto rows = blank();
    for (auto& row : rows)
        row[0] = '1';  // column 0 of every line
    auto got = walls(fixture::level(rows, "\n"));
    // Line L's column 0 is file byte 41 L, which the game takes as row 41 L / 42,
    // column 41 L % 42: a wall only where that column is on the board.
    std::vector<std::pair<int, int>> want = {{0, 0}};
    for (int line = 1; line < 25; ++line) {
        int offset = line * 41;  // where line's column 0 sits in the file
        int row = offset / 42, col = offset % 42;
        if (col < 40)
            want.emplace_back(col, row);
    }
    std::sort(want.begin(), want.end(),
              [](auto a, auto b) { return std::pair(a.second, a.first) < std::pair(b.second, b.first); });
    EXPECT_EQ(got, want);
}

TEST(Level, FortyOnesMakeRowZeroOnly)
{
    std::vector<std::pair<int, int>> want;
    for (int x = 0; x < 40; ++x)
        want.emplace_back(x, 0);
    EXPECT_EQ(walls(Bytes(40, '1')), want);
}

TEST(Level, BytesAfterThe1050thChangeNothing)
{
    Bytes file = fixture::level(blank());
    ASSERT_EQ(file.size(), 1050u);
    for (int i = 0; i < 100; ++i)
        file.push_back('1');
    EXPECT_TRUE(walls(file).empty());
}

TEST(Level, MissingOrEmptyFileDrawsNoWall)
{
    EXPECT_TRUE(walls(nullptr).empty());
    EXPECT_TRUE(walls(Bytes{}).empty());
}

}  // namespace
