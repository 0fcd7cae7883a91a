// Small crafted pictures and levels for the game: what the tests' fixture and
// the benchmark build their boards from. No test framework here.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "machine/headless/headless.h"

namespace boards {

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
    void sprite(int k, unsigned char c);            // sprite k of the strip in one colour
    std::vector<unsigned char> pcx() const;         // as the picture maker writes it
};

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

}  // namespace boards
