// The picture's human-editable sources: the palette table and the art files
// (a legend of characters, blocks of text art, and background rules).
#pragma once

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/pcx_writer.h"

namespace picture {

// A fault in a source file, with the file and line it is on.
struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr int clear = -1;  // a legend value: the art leaves the pixel as it is

struct Art {
    std::string kind;  // "sprite" or "decal"
    std::string name;
    std::vector<std::vector<int>> rows;  // palette indices, or clear
    int line = 0;
    int width() const { return rows.empty() ? 0 : static_cast<int>(rows.front().size()); }
    int height() const { return static_cast<int>(rows.size()); }
};

// Any other line: a rule, as its words.
struct Rule {
    std::vector<std::string> words;
    int line = 0;
};

struct ArtFile {
    std::string name;  // for messages
    std::map<char, int> legend;
    std::vector<Art> arts;
    std::vector<Rule> rules;

    const Art& art(const std::string& name) const;
    int colour(char c, int line) const;  // a legend value, or a SourceError
    [[noreturn]] void fail(int line, const std::string& what) const;
};

// "INDEX R G B [name]" or "FIRST-LAST ramp R G B R G B"; every index 0..255
// exactly once. A ramp's steps are rounded to multiples of 4, which the DAC shows exactly.
Palette parse_palette(const std::string& text, const std::string& name);

// "colour C INDEX|clear [note]", "sprite NAME" or "decal NAME" followed by lines
// of art up to a blank line, and rules; "#" starts a comment line.
ArtFile parse_art(const std::string& text, const std::string& name);

// A whole word that is a number from low to high, or a SourceError at file:line.
int parse_number(const std::string& word, int low, int high, const std::string& file, int line);

std::string read_text(const std::filesystem::path& path);
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path);

}  // namespace picture
