/*
 * Turns the text sources into a palette and art files, stopping at the first fault with a
 * SourceError. Both parsers split the text into lines, skip blank and comment lines, and split the
 * rest into words; the line's index plus one is the number their messages give. Art characters
 * become palette indices while the file is being read, so a legend entry has to stand above the
 * art that uses it. Rules are only collected as words here.
 */
#include "tools/picture_sources.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

namespace picture {

namespace {

std::vector<std::string> words_of(const std::string& line)
{
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// Empty lines are kept: they end art blocks, and dropping them would shift the line numbers in
// messages.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        // Files are read in binary, so a CR LF ending leaves its CR here; in an art line it would
        // count as one more character.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool blank_or_comment(const std::string& line)
{
    auto first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

[[noreturn]] void fail_at(const std::string& file, int line, const std::string& what)
{
    throw SourceError(file + ":" + std::to_string(line) + ": " + what);
}

}  // namespace

// from_chars skips no spaces and takes no plus sign. It stops at the first character that does not
// fit, so "12x" is caught by the end test, and a number too large for int by the error code.
int parse_number(const std::string& word, int low, int high, const std::string& file, int line)
{
    int value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || end != word.data() + word.size() || value < low || value > high)
        fail_at(file, line,
                "'" + word + "' is not a number from " + std::to_string(low) + " to " + std::to_string(high));
    return value;
}

Palette parse_palette(const std::string& text, const std::string& name)
{
    Palette palette{};
    // The line that defined each colour; 0 means not yet, as lines count from 1.
    std::array<int, 256> defined_on{};
    auto lines = lines_of(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const int line = static_cast<int>(n + 1);
        if (blank_or_comment(lines[n]))
            continue;
        auto w = words_of(lines[n]);
        int first = 0, last = 0;
        auto dash = w[0].find('-');
        if (dash == std::string::npos) {
            first = last = parse_number(w[0], 0, 255, name, line);
        } else {
            // With "-5" the part before the dash is empty, which parse_number refuses.
            first = parse_number(w[0].substr(0, dash), 0, 255, name, line);
            // The first index is the lower limit, so a backward range such as "20-10" is refused
            // and the loop below runs at least once.
            last = parse_number(w[0].substr(dash + 1), first, 255, name, line);
        }
        // The start colour is in 0 to 2 and the end colour in 3 to 5.
        std::array<int, 6> c{};
        if (w.size() >= 2 && w[1] == "ramp") {
            if (w.size() < 8)
                fail_at(name, line, "a ramp takes 'FIRST-LAST ramp R G B R G B'");
            for (int i = 0; i < 6; ++i)
                c[static_cast<std::size_t>(i)] = parse_number(w[static_cast<std::size_t>(i + 2)], 0, 255, name, line);
        } else {
            if (first != last || w.size() < 4)
                fail_at(name, line, "an entry is 'INDEX R G B', a range 'FIRST-LAST ramp R G B R G B'");
            for (int i = 0; i < 3; ++i)
                c[static_cast<std::size_t>(i)] = parse_number(w[static_cast<std::size_t>(i + 1)], 0, 255, name, line);
            // A single entry gets equal ends, so it can share the loop below with the ramps.
            c[3] = c[0], c[4] = c[1], c[5] = c[2];
        }
        for (int i = first; i <= last; ++i) {
            if (defined_on[static_cast<std::size_t>(i)])
                fail_at(name, line,
                        "colour " + std::to_string(i) + " is already defined on line " +
                            std::to_string(defined_on[static_cast<std::size_t>(i)]));
            defined_on[static_cast<std::size_t>(i)] = line;
            const int span = last - first, k = i - first;
            // A ramp steps in the DAC's own units: each component a multiple of 4.
            auto mix = [&](int a, int b) {
                // One colour keeps its components exactly as written, unrounded; this also avoids
                // dividing by zero.
                if (span == 0)
                    return a;
                // Adding half the span rounds to nearest. From 0 to 100 over a span of 3, step 1
                // gives (100 + 1) / 3 = 33, and the next line makes that 32; step 2 gives 67, then
                // 68.
                const int v = (a * (span - k) + b * k + span / 2) / span;
                // 254 and 255 would round up to 256, which does not fit a byte, so 252 is the
                // ceiling. The ends of a ramp are rounded too.
                return std::min(252, (v + 2) / 4 * 4);
            };
            palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(mix(c[0], c[3])),
                                                    static_cast<std::uint8_t>(mix(c[1], c[4])),
                                                    static_cast<std::uint8_t>(mix(c[2], c[5]))};
        }
    }
    // Only after the last line is it known that a colour is missing; the lowest such index is
    // reported, without a line number.
    for (int i = 0; i < 256; ++i)
        if (!defined_on[static_cast<std::size_t>(i)])
            throw SourceError(name + ": colour " + std::to_string(i) + " is not defined");
    return palette;
}

ArtFile parse_art(const std::string& text, const std::string& name)
{
    ArtFile file;
    file.name = name;
    auto lines = lines_of(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const int line = static_cast<int>(n + 1);
        if (blank_or_comment(lines[n]))
            continue;
        auto w = words_of(lines[n]);
        if (w[0] == "colour") {
            if (w.size() < 3 || w[1].size() != 1)
                file.fail(line, "a legend entry is 'colour CHARACTER INDEX' or 'colour CHARACTER clear'");
            const char c = w[1][0];
            if (file.legend.contains(c))
                file.fail(line, std::string("character '") + c + "' is already in the legend");
            file.legend[c] = w[2] == "clear" ? clear : parse_number(w[2], 0, 255, name, line);
        } else if (w[0] == "sprite" || w[0] == "decal") {
            if (w.size() != 2)
                file.fail(line, "'" + w[0] + "' takes one name");
            Art art{w[0], w[1], {}, line};
            // The block ends at a line of nothing but spaces or tabs, or at the end of the text.
            // Sharing n with the outer loop means that line is stepped over next. Inside a block
            // "#" is an ordinary character to look up in the legend, not a comment.
            for (++n; n < lines.size() && !lines[n].empty() && lines[n].find_first_not_of(" \t") != std::string::npos;
                 ++n) {
                const int at = static_cast<int>(n + 1);
                std::vector<int> row;
                // Spaces count as well, so a trailing one needs a legend entry and widens the row.
                for (char c : lines[n])
                    row.push_back(file.colour(c, at));
                // Each row must match the first, because Art::width() looks at that row alone.
                if (!art.rows.empty() && row.size() != art.rows.front().size())
                    file.fail(at, "a line of '" + art.name + "' is " + std::to_string(row.size()) +
                                      " characters wide, the first one " + std::to_string(art.rows.front().size()));
                art.rows.push_back(std::move(row));
            }
            if (art.rows.empty())
                file.fail(line, "'" + art.name + "' has no art under it");
            file.arts.push_back(std::move(art));
        } else {
            // An unknown first word is not refused here; the line number is kept for whoever reads
            // the rule.
            file.rules.push_back({std::move(w), line});
        }
    }
    return file;
}

// If two arts share a name, the first is found. The reference points into arts, so it holds only
// while this ArtFile lives and that vector is not changed.
const Art& ArtFile::art(const std::string& wanted) const
{
    for (const Art& a : arts)
        if (a.name == wanted)
            return a;
    throw SourceError(name + ": no art named '" + wanted + "'");
}

int ArtFile::colour(char c, int line) const
{
    auto it = legend.find(c);
    if (it == legend.end())
        fail(line, std::string("character '") + c + "' is not in the legend (legend lines must come first)");
    return it->second;
}

void ArtFile::fail(int line, const std::string& what) const { fail_at(name, line, what); }

std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SourceError(path.string() + ": cannot be opened");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path)
{
    // Converting each char to an unsigned byte keeps its bits, so byte 255 stays 255 even where
    // char is signed.
    auto text = read_text(path);
    return {text.begin(), text.end()};
}

}  // namespace picture
