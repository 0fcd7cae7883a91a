// Small crafted pictures and levels, and a whole game on the headless PC.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "machine/headless/headless.h"

namespace fixture {

// The colours of the plain strip.
namespace colour {
inline constexpr unsigned char wall = 1, segment = 2;
inline constexpr unsigned char slime[3] = {3, 4, 5};
inline constexpr unsigned char money[3] = {48, 49, 50};
}  // namespace colour

// A 320x200 picture with its palette (8-bit components), as the encoder sees it.
struct Picture {
    std::vector<unsigned char> pixels = std::vector<unsigned char>(64000, 0);
    std::array<unsigned char, 768> palette{};

    Picture();  // a plain strip: deadly wall (1), segment (2), slimes (3, 4, 5), money (48, 49, 50)
    void set(int x, int y, unsigned char c) { pixels[static_cast<std::size_t>(y * 320 + x)] = c; }
    void fill_cell(int x, int y, unsigned char c);  // all 64 pixels of cell (x, y)
    void sprite(int k, unsigned char c);              // sprite k of the strip in one colour
    std::vector<unsigned char> pcx() const;           // header, codes, 12, palette
};

// The RLE codes of a row of pixels, as a standard encoder writes them.
std::vector<unsigned char> encode(const unsigned char* pixels, std::size_t n);

// A 128-byte header for 320x200x8.
std::vector<unsigned char> header();

// Level text: rows of 40 characters, each ended with CR LF.
std::vector<unsigned char> level(const std::vector<std::string>& rows, const char* line_end = "\r\n");

// A level with a wall on every border cell and nothing inside.
std::vector<std::string> bordered();

// A level without a single wall.
std::vector<std::string> open_level();

// Sets or clears the wall at cell (x, y), in pixels.
void wall(std::vector<std::string>& rows, int x, int y, bool on = true);

// The bordered level with two walled-in single cells at the top right, one for
// each slime: a slime placed there can only stay where it is.
inline constexpr int pocket0_x = 280, pocket0_y = 16, pocket1_x = 296, pocket1_y = 16;
std::vector<std::string> pocketed();

// A headless PC holding the picture and level.
void install(machine::HeadlessPc& pc, const Picture& picture, const std::vector<std::string>& rows);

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
    Script& cell(int x, int y);                         // a placement attempt at (x, y), x drawn first
    Script& attempt(int dx, int dy);                    // a slime attempt: offsets -8, 0 or 8
    Script& frame(int f);                               // a slime's sprite frame
    Script& move(int dx, int dy, int f = 0) { return attempt(dx, dy).frame(f); }
    Script& stay(int f = 0) { return move(0, 0, f); }
    Script& still(int frames);                          // both slimes stay, frame 0, for that many frames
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
    Script random;
    std::map<int, std::vector<machine::Keystroke>> keys;  // frame -> typed before its key is read
    bool keep_frames = true;
    int frame_limit = 5000;  // a game still running then is ended with Esc and fails the test
    std::function<void(int, const machine::HeadlessPc&)> each_frame;  // frame number, the machine

    explicit Game(std::uint32_t seed = 1) : pc(seed) {}
    void press(int frame, machine::Keystroke key) { keys[frame].push_back(key); }
    void run();

    machine::HeadlessPc pc;
    std::vector<Frame> frames;                  // frames[k - 1]: the buffer at frame k's retrace

    const Frame& frame(int k) const { return frames.at(static_cast<std::size_t>(k - 1)); }
    int frame_count() const { return static_cast<int>(pc.retraces_seen()); }
    std::size_t draws() const { return static_cast<std::size_t>(pc.random_draws()); }  // random(n) calls so far
    int score() const { return fixture::score(pc); }
    Frame board() const;  // the picture with the walls drawn over it: the screen before frame 1
};

}  // namespace fixture
