#include <gtest/gtest.h>
#include "fixture.h"
#include "game/game.h"
TEST(Smoke, WholeGameReachesTheScoreLine)
{
    machine::HeadlessPc pc(7);
    fixture::install(pc, fixture::Picture(), fixture::bordered());
    int frames = 0;
    pc.on_retrace([&](const machine::HeadlessPc&) { ++frames; });
    game::run(pc);
    EXPECT_EQ(pc.console_text().rfind("Your Score: ", 0), 0u);
    printf("frames %d score %d text [%s] t=%lld\n", frames, fixture::score(pc), pc.console_text().c_str(), (long long)pc.now_ns());
}
