/*
 * Plays whole games on a headless PC from prepared input and turns the result into values a test
 * can compare. A test fills in the picture, the rows, the random script and the keys first,
 * because Game::run installs the board and the script before it starts the game. During play the
 * retrace hook collects frames and types the keys for the frame to come. Afterwards frames are
 * read back in cells of 8x8 pixels, either against each other or against the board that the
 * picture and level should give.
 */
#include "fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "game/game.h"

namespace fixture {

std::vector<machine::HeadlessPc::Event> events(const machine::HeadlessPc& pc, machine::HeadlessPc::Kind kind)
{
    std::vector<machine::HeadlessPc::Event> out;
    std::copy_if(pc.log().begin(), pc.log().end(), std::back_inserter(out),
                 [&](const auto& e) { return e.kind == kind; });
    return out;
}

// Gives -1 when the console text does not begin with the score line, since sscanf matches from the
// first character on.
int score(const machine::HeadlessPc& pc)
{
    int s = -1;
    if (std::sscanf(pc.console_text().c_str(), "Your Score: %d\n", &s) != 1)
        return -1;
    return s;
}

std::ostream& operator<<(std::ostream& out, Cell c) { return out << "(" << c.x << ", " << c.y << ")"; }

namespace {
// Offset of pixel (i, j) of the cell whose top left corner is (x, y). The cast wraps it at 65536,
// like an offset within a 64K segment.
std::size_t at(int x, int y, int i, int j) { return static_cast<std::uint16_t>((y + j) * 320 + x + i); }
}  // namespace

// The colour of a cell that is all one colour, or -1 when any pixel differs from the top left one.
// As -1 equals no pixel value, cells_of passes over mixed cells.
int cell_colour(const Frame& f, int x, int y)
{
    const int c = f.at(at(x, y, 0, 0));
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            if (f.at(at(x, y, i, j)) != c)
                return -1;
    return c;
}

std::set<Cell> cells_of(const Frame& f, unsigned char c)
{
    std::set<Cell> out;
    for (int y = 0; y < 200; y += 8)
        for (int x = 0; x < 320; x += 8)
            if (cell_colour(f, x, y) == c)
                out.insert({x, y});
    return out;
}

std::set<Cell> changed(const Frame& a, const Frame& b)
{
    std::set<Cell> out;
    for (int y = 0; y < 200; y += 8)
        for (int x = 0; x < 320; x += 8) {
            bool same = true;
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i)
                    same = same && a.at(at(x, y, i, j)) == b.at(at(x, y, i, j));
            if (!same)
                out.insert({x, y});
        }
    return out;
}

// Takes pixels and stores cell numbers, column before row: (16, 104) becomes 2, 13.
Script& Script::cell(int x, int y)
{
    values.push_back(x / 8);
    values.push_back(y / 8);
    return *this;
}

// Maps a step of -8, 0 or 8 pixels to the draws 0, 1 or 2, so the scripted value is never
// negative.
Script& Script::attempt(int dx, int dy)
{
    values.push_back(dx / 8 + 1);
    values.push_back(dy / 8 + 1);
    return *this;
}

Script& Script::frame(int f)
{
    values.push_back(f);
    return *this;
}

Script& Script::still(int frames)
{
    for (int n = 0; n < frames; ++n)
        stay().stay();
    return *this;
}

// The order is the point: draws are used up one after another, so the two pockets come first and
// the money last.
Script quiet(int money_x, int money_y)
{
    Script s;
    s.cell(pocket0_x, pocket0_y).cell(pocket1_x, pocket1_y).cell(money_x, money_y);
    return s;
}

// Turns a path of cells into the keys to be read in each frame. path[0] is the starting cell,
// entered heading right, and the key for the step to path[k] is filed under frame k.
std::map<int, std::vector<machine::Keystroke>> steer(const std::vector<Cell>& path)
{
    std::map<int, std::vector<machine::Keystroke>> out;
    int rikt = 2;  // 1 up, 2 right, 3 down, 4 left
    for (std::size_t k = 1; k < path.size(); ++k) {
        const int dx = path[k].x - path[k - 1].x, dy = path[k].y - path[k - 1].y;
        const int want = dy < 0 ? 1 : dx > 0 ? 2 : dy > 0 ? 3 : 4;
        if (std::abs(dx) + std::abs(dy) != 8)
            throw std::invalid_argument("steer: the path must go one cell at a time");
        // Directions run clockwise and wrap from 4 to 1. Going from 2 (right) to 3 (down) is a
        // clockwise turn, 2 % 4 + 1 = 3; from 2 to 1 (up) is the opposite one. A change from 2 to
        // 4 fits neither and is refused.
        if (want == rikt % 4 + 1)
            out[static_cast<int>(k)].push_back(machine::keys::aring);
        else if (rikt == want % 4 + 1)
            out[static_cast<int>(k)].push_back(machine::keys::q);
        else if (want != rikt)
            throw std::invalid_argument("steer: no half turns in one frame");
        rikt = want;
    }
    return out;
}

void Game::run()
{
    install(pc, picture, rows);
    pc.script_random(random_script.values);
    // Frame 1's keys are typed before the game starts, because the hook first runs when that frame
    // is already finished.
    if (auto k = keys.find(1); k != keys.end())
        for (auto key : k->second)
            pc.type(key);
    pc.on_retrace([this](const machine::HeadlessPc& m) {
        const int k = static_cast<int>(m.retraces_seen());
        // Stored before each_frame is called, so with keep_frames set the callback finds the
        // current frame at the end of the list.
        if (keep_frames)
            frames.emplace_back(m.screen(), m.screen() + machine::frame_buffer_size);
        if (each_frame)
            each_frame(k, m);
        // Esc is typed again in every frame from the limit on, but the failure is recorded once.
        if (k >= frame_limit) {
            if (k == frame_limit)
                ADD_FAILURE() << "the game was still running after " << k << " frames";
            pc.type(machine::keys::esc);
        }
        // Typed during frame k's pacing, a key is read in frame k + 1.
        if (auto next = keys.find(k + 1); next != keys.end())
            for (auto key : next->second)
                pc.type(key);
    });
    game::run(pc);
    // A scripted value that did not fit the range the game asked for means the script and the game
    // are out of step, so the test fails even if its other checks hold.
    for (const auto& m : pc.misfits())
        ADD_FAILURE() << "scripted draw " << m.draw << " is " << m.value << " but the game asked for random(" << m.n
                      << ")";
}

// The screen expected before anything moves: the picture with the wall sprite, its top left 8x8
// pixels, copied over each '1' cell. Bytes past the picture's last pixel stay 0. A short row makes
// at() throw.
Frame Game::board() const
{
    Frame f(machine::frame_buffer_size, 0);
    std::copy(picture.pixels.begin(), picture.pixels.end(), f.begin());
    for (int y = 0; y < 200; y += 8)
        for (int x = 0; x < 320; x += 8)
            if (rows.at(static_cast<std::size_t>(y / 8)).at(static_cast<std::size_t>(x / 8)) == '1')
                for (int j = 0; j < 8; ++j)
                    for (int i = 0; i < 8; ++i)
                        f[at(x, y, i, j)] = picture.pixels[static_cast<std::size_t>(j * 320 + i)];
    return f;
}

}  // namespace fixture
