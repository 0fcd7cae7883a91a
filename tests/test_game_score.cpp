// The score is the DOS program's 16-bit int: past 32,767 it wraps to -32,768,
// and the score line shows what the int holds.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using fixture::Cell;
using fixture::Game;

// A lap of 108 cells inside the pocketed level's border, from the start cell up
// the left side, clockwise: longer than the snake can ever grow.
std::vector<Cell> laps(int cells)
{
    std::vector<Cell> lap;
    for (int y = 96; y >= 8; y -= 8)
        lap.push_back({8, y});
    for (int x = 16; x <= 264; x += 8)
        lap.push_back({x, 8});
    for (int y = 16; y <= 184; y += 8)
        lap.push_back({264, y});
    for (int x = 256; x >= 8; x -= 8)
        lap.push_back({x, 184});
    for (int y = 176; y >= 104; y -= 8)
        lap.push_back({8, y});
    std::vector<Cell> path = {{8, 104}};
    while (static_cast<int>(path.size()) <= cells)
        path.push_back(lap[(path.size() - 1) % lap.size()]);
    return path;
}

TEST(GameScore, CountsInASixteenBitIntThatWrapsPast32767)
{
    struct Case {
        int eats;
        const char* line;
    } cases[] = {{32767, "Your Score: 32767\n"}, {32768, "Your Score: -32768\n"}, {32770, "Your Score: -32766\n"}};
    for (const auto& c : cases) {
        // The money is always the cell ahead: eaten in frames 2 .. eats + 1.
        const int frames = c.eats + 2;
        const auto path = laps(frames);
        Game g;
        g.keep_frames = false;
        g.frame_limit = frames + 1;
        g.keys = fixture::steer(path);
        g.random_script = fixture::quiet(path[2].x, path[2].y);
        for (int k = 1; k <= frames; ++k) {
            g.random_script.stay().stay();
            if (k >= 2 && k <= c.eats)
                g.random_script.cell(path[static_cast<std::size_t>(k + 1)].x, path[static_cast<std::size_t>(k + 1)].y);
            if (k == c.eats + 1)
                g.random_script.cell(136, 104);  // inside the lap, never reached
        }
        g.keys[frames] = {machine::keys::esc};  // read in that frame, instead of any turn
        g.run();

        EXPECT_EQ(g.frame_count(), frames) << c.eats;
        EXPECT_EQ(g.draws(), g.random_script.values.size()) << c.eats;
        EXPECT_EQ(g.pc.console_text(), c.line);
    }
}

}  // namespace
