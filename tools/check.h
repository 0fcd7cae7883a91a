// The data checker: what in a picture and a level would make the game
// misbehave, in plain words. It reads both the way the game does and changes nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace check {

enum class Fault {
    missing_file,    // a file cannot be read
    picture_header,  // the header does not describe 320x200, 8 bits, one plane, run-length
    picture_layout,  // the codes, the marker or the palette are not where the game finds them
    sprite_centre,   // a sprite's centre pixel is outside its colour class
    level_line,      // a level line of the wrong length or line end, or lines missing
    border,          // a border cell without a deadly wall
    start,           // the start cell or the one ahead of it blocked or deadly
    unreachable,     // free cells the snake can never reach from the start
    centre_colour,   // a deadly or money colour at the centre of a cell nothing is drawn on
};

std::string_view name(Fault f);

struct Problem {
    Fault fault;
    std::string text;
};

// Both files as bytes; nullopt for a file that cannot be read.
std::vector<Problem> check_data(std::optional<std::span<const std::uint8_t>> picture,
                                std::optional<std::span<const std::uint8_t>> level);

// The data files (machine/files.h) in dir.
std::vector<Problem> check_directory(const std::filesystem::path& dir);

}  // namespace check
