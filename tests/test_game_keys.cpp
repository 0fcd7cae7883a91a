// Whole games about the keys: one code a frame, in the order typed; Esc ends the
// game after its frame; only q and å turn.
#include <gtest/gtest.h>

#include "fixture.h"
#include "game/keys.h"

namespace {

using fixture::Cell;
using fixture::Game;
using machine::Keystroke;
namespace colour = fixture::colour;
namespace keys = machine::keys;

// Comparing the whole set, not one cell, also fails a test when an old segment is left behind: a
// snake of length one must show exactly one.
std::set<Cell> head(const Game& g, int frame) { return fixture::cells_of(g.frame(frame), colour::segment); }

TEST(GameKeys, EscTypedDuringStartUpEndsTheGameAfterTheFirstFrame)
{
    Game g;
    g.random_script = fixture::quiet(200, 160).still(1);
    // Typed before run, so the code is already waiting when frame 1 looks for a key.
    g.pc.type(keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 1);
    EXPECT_EQ(head(g, 1), (std::set<Cell>{{16, 104}}));  // the snake still stepped
    EXPECT_EQ(g.pc.mode(), machine::mode_text);
    EXPECT_EQ(g.pc.console_text(), "Your Score: 0\n");
}

TEST(GameKeys, TheFrameInWhichEscIsTakenRunsToItsEndAndItsMoneyCounts)
{
    Game g;
    // The money lies on the head's second step, (8, 104) to (16, 104) to (24, 104), so the eat
    // falls in the same frame as Esc. The last cell is drawn for placing the money again.
    g.random_script = fixture::quiet(24, 104).still(2).cell(200, 160);
    g.press(2, keys::esc);
    g.run();

    ASSERT_EQ(g.frame_count(), 2);
    // Equal counts show that the eat frame also drew the new money cell before the game ended.
    EXPECT_EQ(g.draws(), g.random_script.values.size());
    EXPECT_EQ(g.pc.console_text(), "Your Score: 1\n");
    EXPECT_EQ(fixture::cell_colour(g.frame(2), 200, 160), colour::money[1]);
}

struct Typed {
    const char* name;
    Keystroke key;        // typed for frame 2
    Cell frame2, frame3;  // the head after frames 2 and 3
};

TEST(GameKeys, OnlyLowerCaseQAndARingTurnAndATwoCodeKeyActsAFrameLate)
{
    // A two-code key gives 0 in frame 2, which turns nothing, and its second code in frame 3.
    // F12's 134 then acts as å, from (24, 104) down to (24, 112), and Alt+F10's 113 as q, up to
    // (24, 96).
    const Typed cases[] = {
        {"q", keys::q, {16, 96}, {16, 88}},
        {"a ring", keys::aring, {16, 112}, {16, 120}},
        {"Q", keys::shift_q, {24, 104}, {32, 104}},
        {"A ring", keys::shift_aring, {24, 104}, {32, 104}},
        {"enter", keys::enter, {24, 104}, {32, 104}},
        {"cursor up", keys::up, {24, 104}, {32, 104}},
        {"cursor left", keys::left, {24, 104}, {32, 104}},
        {"cursor right", keys::right, {24, 104}, {32, 104}},
        {"cursor down", keys::down, {24, 104}, {32, 104}},
        {"F12 (0, 134)", keys::f12, {24, 104}, {24, 112}},
        {"Alt+F10 (0, 113)", keys::alt_f10, {24, 104}, {24, 96}},
    };
    for (const auto& c : cases) {
        Game g;
        g.random_script = fixture::quiet(200, 160).still(4);
        g.press(2, c.key);
        g.press(4, keys::esc);
        g.run();
        ASSERT_EQ(g.frame_count(), 4) << c.name;
        EXPECT_EQ(head(g, 1), (std::set<Cell>{{16, 104}})) << c.name;
        EXPECT_EQ(head(g, 2), (std::set<Cell>{c.frame2})) << c.name;
        EXPECT_EQ(head(g, 3), (std::set<Cell>{c.frame3})) << c.name;
    }
}

// The rule the web PC is handed (which keys the page must keep from the
// browser) says of every code just what the game does with it.
TEST(GameKeys, TheCodesSaidToSteerAreExactlyThoseThatTurnOrEndTheGame)
{
    int steering = 0;
    for (int code = 1; code < 256; ++code) {
        Game g;
        g.random_script = fixture::quiet(200, 160).still(3);
        g.press(2, Keystroke{static_cast<unsigned char>(code), 0});
        g.press(3, keys::esc);
        g.run();
        // A code that does nothing leaves the head going straight to (24, 104) in frame 2 and the
        // game running until the Esc of frame 3.
        const bool acted = g.frame_count() == 2 || head(g, 2) != std::set<Cell>{{24, 104}};
        EXPECT_EQ(game::steers(code), acted) << "code " << code;
        steering += acted;
    }
    // q, å and Esc. The count also catches a rule and a game that agree but on the wrong number of
    // codes.
    EXPECT_EQ(steering, 3);
}

TEST(GameKeys, KeysTypedAheadAreTakenOnePerFrameInTheOrderTyped)
{
    Game g;
    g.random_script = fixture::quiet(200, 160).still(5);
    for (auto key : {keys::q, keys::aring, keys::aring, keys::q, keys::esc})
        g.pc.type(key);
    g.run();

    ASSERT_EQ(g.frame_count(), 5);
    // Heading right from (8, 104): q turns up, å right, å down, q right again, and the Esc frame
    // still steps straight on.
    const Cell heads[] = {{8, 96}, {16, 96}, {16, 104}, {24, 104}, {32, 104}};
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(head(g, k), (std::set<Cell>{heads[k - 1]})) << "frame " << k;
}

}  // namespace
