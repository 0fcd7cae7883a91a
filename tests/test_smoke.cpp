// Whole games on the data the game ships with, start-up to score line, on the
// headless PC: the greedy player steers, so the snake eats, grows and dies.
#include <gtest/gtest.h>

#include "bot.h"
#include "fixture.h"
#include "game/game.h"

namespace {

using machine::HeadlessPc;

TEST(ShippedData, WholeGamesRunFromTheFadeToTheOrangeScoreLine)
{
    int eaten = 0;
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
        HeadlessPc pc(seed);
        pc.use_directory(PENGORM_BUILD_DATA_DIR);
        bot::Player player(pc);
        pc.on_retrace([&](const HeadlessPc& m) { player.look(m); });
        game::run(pc);

        auto modes = fixture::events(pc, HeadlessPc::Kind::mode);
        ASSERT_EQ(modes.size(), 2u) << "seed " << seed;
        EXPECT_EQ(modes[0].mode, machine::mode_graphics);
        EXPECT_EQ(modes[1].mode, machine::mode_text);
        EXPECT_EQ(fixture::events(pc, HeadlessPc::Kind::dac).size(), 64u + 255u + 64u)
            << "both fades and the whole palette";
        EXPECT_GT(pc.retraces_seen(), 10) << "seed " << seed;
        const int score = fixture::score(pc);
        ASSERT_GE(score, 0) << pc.console_text();
        EXPECT_EQ(pc.console_text(), "Your Score: " + std::to_string(score) + "\n");
        EXPECT_EQ(pc.dac()[7], (machine::Rgb{63, 31, 0}));
        eaten += score;
    }
    EXPECT_GT(eaten, 5) << "the greedy player finds the money on the shipped board";
}

}  // namespace
