// Small crafted pictures and levels, and a whole game on the headless PC.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "machine/headless.h"

namespace fixture {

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

// A level with a wall on every border cell and the given interior walls ("x,y" cells in pixels).
std::vector<std::string> bordered();

// A headless PC holding the picture and level.
void install(machine::HeadlessPc& pc, const Picture& picture, const std::vector<std::string>& rows);

// Events of one kind from the log.
std::vector<machine::HeadlessPc::Event> events(const machine::HeadlessPc& pc, machine::HeadlessPc::Kind kind);

// The score the console shows, or -1.
int score(const machine::HeadlessPc& pc);

}  // namespace fixture
