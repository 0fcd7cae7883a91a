// A whole game on the headless PC, on the crafted boards of boards.h, and
// what the tests read of it.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "boards.h"
#include "machine/headless/headless.h"

namespace fixture {

// The board builders, shared with the benchmark, under the fixture's names.
using boards::bordered;
using boards::install;
using boards::level;
using boards::open_level;
using boards::Picture;
using boards::pocket0_x;
using boards::pocket0_y;
using boards::pocket1_x;
using boards::pocket1_y;
using boards::pocketed;
using boards::wall;
namespace colour = boards::colour;

// Events of one kind from the log.
std::vector<machine::HeadlessPc::Event> events(const machine::HeadlessPc& pc, machine::HeadlessPc::Kind kind);

// The score the console shows, or -1.
int score(const machine::HeadlessPc& pc);

// A cell position in pixels.
struct Cell {
    int x = 0, y = 0;
    friend bool operator==(Cell, Cell) = default;
    friend auto operator<=>(Cell, Cell) = default;
};
std::ostream& operator<<(std::ostream& out, Cell c);

// The slimes' pockets on the pocketed level, as cells.
inline constexpr Cell pocket0{pocket0_x, pocket0_y};
inline constexpr Cell pocket1{pocket1_x, pocket1_y};

// The 65,536 bytes of the frame buffer.
using Frame = std::vector<unsigned char>;

// The one colour of all 64 pixels of cell (x, y), or -1 if they differ. Offsets
// wrap at 65,536 as the game's do, so any position can be asked for.
int cell_colour(const Frame& f, int x, int y);

// Board cells (x 0..312, y 0..192) whose 64 pixels are all colour c.
std::set<Cell> cells_of(const Frame& f, unsigned char c);

// Board cells with any pixel that differs between a and b.
std::set<Cell> changed(const Frame& a, const Frame& b);

// The values random(n) is to return, in the order the game draws them.
struct Script {
    std::vector<int> values;
    Script& cell(int x, int y);       // a placement attempt at (x, y), x drawn first
    Script& attempt(int dx, int dy);  // a slime attempt: offsets -8, 0 or 8
    Script& frame(int f);             // a slime's sprite frame
    Script& move(int dx, int dy, int f = 0) { return attempt(dx, dy).frame(f); }
    Script& stay(int f = 0) { return move(0, 0, f); }
    Script& still(int frames);  // both slimes stay, frame 0, for that many frames
};

// The keys that steer the head along a path of neighbouring cells: path[0] is the
// start cell, path[k] the head after frame k. Each key falls in the frame it turns.
std::map<int, std::vector<machine::Keystroke>> steer(const std::vector<Cell>& path);

// The start of a quiet game on the pocketed level: slime 0 and slime 1 placed
// in their pockets at the first try, then the money at (x, y).
Script quiet(int money_x, int money_y);

// One whole game on a crafted board, with every random number and key scripted
// and the finished picture of every frame kept.
class Game {
public:
    Picture picture;
    std::vector<std::string> rows = pocketed();
    Script random_script;
    std::map<int, std::vector<machine::Keystroke>> keys;  // frame -> typed before its key is read
    bool keep_frames = true;
    int frame_limit = 5000;  // a game still running then is ended with Esc and fails the test
    std::function<void(int, const machine::HeadlessPc&)> each_frame;  // frame number, the machine

    explicit Game(std::uint32_t seed = 1) : pc(seed) {}
    void press(int frame, machine::Keystroke key) { keys[frame].push_back(key); }
    void run();

    machine::HeadlessPc pc;
    std::vector<Frame> frames;  // frames[k - 1]: the buffer at frame k's retrace

    const Frame& frame(int k) const { return frames.at(static_cast<std::size_t>(k - 1)); }
    int cell_colour(int k, Cell c) const { return fixture::cell_colour(frame(k), c.x, c.y); }  // c in frame k
    int frame_count() const { return static_cast<int>(pc.retraces_seen()); }
    std::size_t draws() const { return static_cast<std::size_t>(pc.random_draws()); }  // random(n) calls so far
    int score() const { return fixture::score(pc); }
    Frame board() const;  // the picture with the walls drawn over it: the screen before frame 1
};

}  // namespace fixture
