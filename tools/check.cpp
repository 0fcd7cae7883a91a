/*
 * Turns a picture and a level into a list of problems in plain words. The directory entry point
 * reads both files under a size limit and hands their bytes to the byte-level one, which first
 * examines the raw picture and level separately. Only with both present does it build the start-up
 * board and probe that for sprites, border, start, stray colours and reach. The checks share no
 * state but the output vector they append to, so problems come out in the order the checks run.
 */
#include "tools/check.h"

#include <sys/stat.h>

#include <array>
#include <deque>

#include "game/layout.h"
#include "graphics/pcx.h"
#include "machine/common/data_file.h"
#include "machine/files.h"
#include "tools/board.h"

namespace check {

namespace {

// Pixel coordinates, like those given to probe; dividing by 8 gives the cell.
constexpr int start_x = game::startx, start_y = game::starty;

// The class of a colour is decided by dodlig and pengfarg. The ranges quoted in the sprite message
// further down are text only and have to be kept in step with them.
bool deadly(int c) { return dodlig(static_cast<u8>(c)); }
bool money(int c) { return pengfarg(static_cast<u8>(c)); }

// Columns and rows count from 0: pixel (312, 192) is column 39, row 24, the last cell of the
// board.
std::string cell_name(int x, int y) { return "column " + std::to_string(x / 8) + ", row " + std::to_string(y / 8); }

std::string colour_name(int c)
{
    // Tested in this order, so "blocking" is what remains: a colour that is not 0, not deadly and
    // not money.
    std::string kind = c == 0 ? "free" : deadly(c) ? "deadly" : money(c) ? "money" : "blocking";
    return "colour " + std::to_string(c) + " (" + kind + ")";
}

// A list of cells in a message: the count and the first few.
std::string some_cells(const std::vector<std::pair<int, int>>& cells)
{
    std::string out;
    for (std::size_t i = 0; i < cells.size() && i < 4; ++i)
        out += (i ? "; " : "") + cell_name(cells[i].first, cells[i].second);
    // Six cells give four names and then "; and 2 more".
    if (cells.size() > 4)
        out += "; and " + std::to_string(cells.size() - 4) + " more";
    return out;
}

// Little-endian: the bytes 63 and 1 give 63 + 256 = 319. The caller must make sure that at + 1
// lies inside the span.
int word(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | b[at + 1] << 8; }

void check_header(std::span<const std::uint8_t> file, std::vector<Problem>& out)
{
    // The fields read below reach up to byte 67, so a shorter file has to stop here.
    if (file.size() < 128) {
        out.push_back({Fault::picture_header,
                       "picture: " + std::to_string(file.size()) + " bytes, shorter than the 128-byte header"});
        return;
    }
    // The corners are inclusive, hence the + 1: 0 to 319 is 320 pixels wide.
    const int w = word(file, 8) - word(file, 4) + 1, h = word(file, 10) - word(file, 6) + 1;
    // One wrong field is enough for a report, and several still make a single problem whose text
    // lists the values found.
    const bool right = file[0] == 10 && file[2] == 1 && file[3] == 8 && file[65] == 1 && word(file, 66) == 320 &&
                       word(file, 4) == 0 && word(file, 6) == 0 && w == 320 && h == 200;
    if (!right)
        out.push_back(
            {Fault::picture_header, "picture: the header describes " + std::to_string(w) + "x" + std::to_string(h) +
                                        " at " + std::to_string(file[3]) + " bits in " + std::to_string(file[65]) +
                                        " plane(s), " + std::to_string(word(file, 66)) + " bytes a line, encoding " +
                                        std::to_string(file[2]) + (file[0] == 10 ? "" : ", not a PCX file") +
                                        "; the game decodes it as 320x200 at 8 bits in one plane, run-length encoded"});
}

// Walks the codes as the loader does, and so finds the palette where the
// loader finds it: after the first 12 that follows the image. A standard reader
// takes the last 768 bytes instead; where the two differ, so do the colours.
void check_layout(std::span<const std::uint8_t> file, std::vector<Problem>& out)
{
    std::size_t at = 0;
    long pixels = 0;
    // gapcx pulls its bytes through the first callback and hands over pixels through the second,
    // which only counts them. As the first one advances `at`, that index afterwards tells how much
    // of the file was consumed. Returning false is how the end of the file is signalled.
    const pcxslut end = gapcx(
        [&](u8& b) {
            if (at == file.size())
                return false;
            b = file[at++];
            return true;
        },
        [&](u16, u8) { ++pixels; });
    if (end == pcx_kort) {
        out.push_back({Fault::picture_layout, "picture: the file ends inside the image, after " +
                                                  std::to_string(std::min(pixels, 64000L)) + " of 64000 pixels"});
        return;
    }
    if (end == pcx_omarkerad) {
        out.push_back({Fault::picture_layout, "picture: no palette marker (byte 12) after the image"});
        return;
    }
    // The marker has been consumed by now, so `at` stands on the first palette byte.
    const std::size_t palette = at;
    // 255 colours of three bytes make 765. The subtraction cannot wrap, because `at` never passes
    // the end of the file.
    if (file.size() - palette < 765) {
        out.push_back({Fault::picture_layout, "picture: the palette holds " + std::to_string(file.size() - palette) +
                                                  " bytes; the game reads 765 (colours 0 to 254)"});
        return;
    }
    // With exactly 768 bytes behind the marker both readings agree. With 765 the game has all it
    // needs, yet the last 768 bytes start three bytes earlier, so the difference is reported.
    if (file.size() < 768 || palette != file.size() - 768)
        out.push_back({Fault::picture_layout,
                       "picture: the game takes its palette from byte " + std::to_string(palette) +
                           ", after the first 12 behind the image, but the file's last 768 bytes start at byte " +
                           std::to_string(file.size() - 768) + ": the game's colours differ from a paint program's"});
}

void check_level_lines(std::span<const std::uint8_t> file, std::vector<Problem>& out)
{
    // `at` is the start of the current line and `line` the number of lines begun. A sound line
    // takes 42 bytes, 40 cells and CR LF, so 25 of them make 1050. An empty file never enters the
    // loop and is reported as 0 lines.
    std::size_t at = 0;
    int line = 0;
    for (; line < 25 && at < file.size(); ++line) {
        std::size_t end = at;
        while (end < file.size() && file[end] != '\r' && file[end] != '\n')
            ++end;
        const std::string where = "level line " + std::to_string(line + 1) + ": ";
        if (end - at != 40)
            out.push_back(
                {Fault::level_line, where + std::to_string(end - at) + " characters, not 40: the rows after it shift"});
        // The order of these tests matters: file[end] is read only once end is known to be inside
        // the file, and file[end + 1] only once that byte is known to exist.
        if (end == file.size()) {
            out.push_back({Fault::level_line, where + "no line end (CR LF)"});
        } else if (file[end] == '\n' || end + 1 == file.size() || file[end + 1] != '\n') {
            out.push_back({Fault::level_line, where + "ends in " + (file[end] == '\n' ? "LF" : "CR") +
                                                  " alone, not CR LF: the rows after it shift"});
            // A lone CR or LF is one byte long, so the next line starts right after it, not two
            // bytes on.
            end += 1;
            at = end;
            continue;
        }
        // When the file ended without a line end this steps past its size, which stops the loop;
        // the unfinished line still counts as a line.
        at = end + 2;
    }
    if (line < 25)
        out.push_back({Fault::level_line, "level: " + std::to_string(line) + " lines, the game reads 25"});
    else if (at < file.size())
        for (std::size_t i = at; i < file.size(); ++i)
            if (file[i] == '1') {
                // The first wall found is enough, so one problem covers the whole tail.
                out.push_back({Fault::level_line, "level: walls after line 25, which the game never reads"});
                break;
            }
}

void check_sprites(const picture::Board& board, std::vector<Problem>& out)
{
    // The sprite pointers point into the board passed in, so the table must not outlive it.
    struct Entry {
        const char* what;
        const sprite* s;
        bool wants_money;
        const char* then;
    };
    // The order has to be that of the strip, because the index also gives the position in the
    // message: entry 5, money frame 0, is reported at strip x 40..47.
    const std::array<Entry, 8> entries = {{
        {"wall", &board.strip.block, false, "walls do not kill the snake"},
        {"snake segment", &board.strip.boll, false, "the snake can cross its own body"},
        {"slime frame 0", &board.strip.slem[0], false, "that frame does not kill the snake"},
        {"slime frame 1", &board.strip.slem[1], false, "that frame does not kill the snake"},
        {"slime frame 2", &board.strip.slem[2], false, "that frame does not kill the snake"},
        {"money frame 0", &board.strip.peng[0], true, "the money cannot be eaten in that frame"},
        {"money frame 1", &board.strip.peng[1], true, "the money cannot be eaten in that frame"},
        {"money frame 2", &board.strip.peng[2], true, "the money cannot be eaten in that frame"},
    }};
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const Entry& e = entries[k];
        // Only this one pixel counts here; the rest of the sprite may have any colour.
        const int c = (*e.s)[4][4];
        if (e.wants_money ? money(c) : deadly(c))
            continue;
        out.push_back(
            {Fault::sprite_centre, std::string("sprite ") + std::to_string(k) + ", the " + e.what + " (strip x " +
                                       std::to_string(8 * k) + ".." + std::to_string(8 * k + 7) +
                                       "): centre pixel (4, 4) is " + colour_name(c) + ", not " +
                                       (e.wants_money ? "money (48..54)" : "deadly (1..23)") + ": " + e.then});
    }
}

void check_board(const picture::Board& board, std::span<const std::uint8_t> level, std::vector<Problem>& out)
{
    // Reads the level by position, not by line, so a line of the wrong length moves the walls
    // after it here as well. A cell beyond the end of the file has no wall.
    auto wall = [&](int x, int y) {
        const std::size_t at = static_cast<std::size_t>(game::banrad * (y / 8) + x / 8);
        return at < level.size() && level[at] == '1';
    };

    // Steps of 8 over 320x200 visit 40 x 25 cells; 312 and 192 are the last column and row. The
    // colour on the drawn board decides, not the level's character.
    std::vector<std::pair<int, int>> open_border;
    for (int y = 0; y < 200; y += 8)
        for (int x = 0; x < 320; x += 8)
            if ((x == 0 || y == 0 || x == 312 || y == 192) && !deadly(board.probe(x, y)))
                open_border.emplace_back(x, y);
    if (!open_border.empty())
        out.push_back({Fault::border, std::to_string(open_border.size()) +
                                          " border cells without a deadly wall, so the snake or a slime can leave "
                                          "the board: " +
                                          some_cells(open_border)});

    // The cell ahead is the one to the right, 8 pixels on. Any colour but 0 is reported, money
    // included; only the ending of the message depends on whether it is deadly.
    for (auto [x, y, what] : {std::tuple{start_x, start_y, "the start cell"},
                              std::tuple{start_x + 8, start_y, "the cell ahead of the start"}})
        if (board.probe(x, y) != 0)
            out.push_back({Fault::start,
                           std::string(what) + " (" + cell_name(x, y) + ") shows " + colour_name(board.probe(x, y)) +
                               (deadly(board.probe(x, y)) ? ": the snake dies at once" : ": it must be free")});

    // The strip's cells show sprites wherever the level leaves them uncovered.
    std::vector<std::pair<int, int>> stray_deadly, stray_money;
    for (int y = 0; y < 200; y += 8)
        for (int x = 0; x < 320; x += 8) {
            // Wall cells are meant to be deadly, and the cells iremsan accepts hold the sprites,
            // so neither counts as a stray colour.
            if (wall(x, y) || game::iremsan(static_cast<i16>(x), static_cast<i16>(y)))
                continue;
            const int c = board.probe(x, y);
            if (deadly(c))
                stray_deadly.emplace_back(x, y);
            else if (money(c))
                stray_money.emplace_back(x, y);
        }
    if (!stray_deadly.empty())
        out.push_back({Fault::centre_colour, std::to_string(stray_deadly.size()) +
                                                 " cells without a wall have a deadly colour at their centre, an "
                                                 "invisible wall: " +
                                                 some_cells(stray_deadly)});
    if (!stray_money.empty())
        out.push_back({Fault::centre_colour, std::to_string(stray_money.size()) +
                                                 " cells without money have a money colour at their centre, eaten as "
                                                 "money: " +
                                                 some_cells(stray_money)});

    // The snake moves between side neighbours and passes every colour that is not deadly.
    std::array<std::array<bool, 40>, 25> seen{};
    // A breadth-first flood fill from the start cell. If that cell is deadly the queue stays
    // empty, nothing is marked, and every free cell is then listed as unreachable.
    std::deque<std::pair<int, int>> todo;
    if (!deadly(board.probe(start_x, start_y))) {
        todo.emplace_back(start_x, start_y);
        seen[start_y / 8][start_x / 8] = true;
    }
    while (!todo.empty()) {
        // Taken as a copy, because pop_front destroys the element a reference would point to.
        auto [x, y] = todo.front();
        todo.pop_front();
        for (auto [dx, dy] : {std::pair{8, 0}, std::pair{-8, 0}, std::pair{0, 8}, std::pair{0, -8}}) {
            const int nx = x + dx, ny = y + dy;
            // The bounds come first, since they protect the index into seen and the probe.
            if (nx < 0 || ny < 0 || nx > 312 || ny > 192 || seen[ny / 8][nx / 8] || deadly(board.probe(nx, ny)))
                continue;
            // Marked when queued, not when taken out, so a cell enters the queue at most once and
            // the walk ends after 1000 cells at the latest.
            seen[ny / 8][nx / 8] = true;
            todo.emplace_back(nx, ny);
        }
    }
    // Only colour 0 counts as free here, although the walk itself also passes money and blocking
    // colours.
    std::vector<std::pair<int, int>> cut_off;
    for (int y = 0; y < 200; y += 8)
        for (int x = 0; x < 320; x += 8)
            if (board.probe(x, y) == 0 && !seen[y / 8][x / 8] && !(x == start_x && y == start_y))
                cut_off.emplace_back(x, y);
    if (!cut_off.empty())
        out.push_back({Fault::unreachable, std::to_string(cut_off.size()) +
                                               " free cells the snake can never reach from the start; the money can "
                                               "be placed there out of reach: " +
                                               some_cells(cut_off)});
}

// What the checker keeps of a file at most. A picture the game reads straight
// through is never longer: the header, 64,000 one-pixel runs of two bytes each,
// the marker and the palette. A level is 1,050 bytes; the rest of a longer one is
// only looked at for walls the game never reads. Past these the checker stops
// reading and says so, so a file that never ends costs bounded work.
constexpr std::size_t picture_cap = 128 + 2 * 64000 + 1 + 768;
constexpr std::size_t level_cap = 65536;

// load fills exactly one of the two, which check_directory relies on when it dereferences
// `trouble`.
struct Loaded {
    std::optional<std::vector<std::uint8_t>> bytes;  // nullopt: not read, for `trouble`
    std::optional<Problem> trouble;
};

// Reads a data file as the game does: opened once, read through a buffer of the
// game's stream's size, never held whole past `cap`. Only a regular file is read.
Loaded load(const std::filesystem::path& path, const char* what, std::size_t cap, Fault too_long, const char* why)
{
    const std::string name = path.string() + " (" + what + ")";
    // Asked before opening, because opening a named pipe for reading can block until a writer
    // appears. If stat itself fails, the open below decides.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return {std::nullopt, Problem{Fault::missing_file, name + " is " + machine::kind_of(st.st_mode) +
                                                               ", not a regular file: the game refuses it"}};
    auto file = machine::open_file(path);
    if (!file)
        return {std::nullopt, Problem{Fault::missing_file, name + " cannot be read"}};
    std::vector<std::uint8_t> bytes;
    unsigned char buffer[machine::InputStream::buffer_size];
    // At most cap + 1 bytes are kept. The one extra byte tells a file of exactly cap bytes, which
    // goes round again and ends on an empty read, from a longer one, which leaves the loop.
    while (bytes.size() <= cap) {
        const std::size_t n = file->read(buffer, sizeof buffer);
        if (n == 0)
            return {std::move(bytes), std::nullopt};
        bytes.insert(bytes.end(), buffer, buffer + std::min(n, cap + 1 - bytes.size()));
    }
    return {std::nullopt, Problem{too_long, name + " holds more than " + std::to_string(cap) + " bytes, " + why +
                                                "; the checker reads no further"}};
}

}  // namespace

std::string_view name(Fault f)
{
    // Without a default label a compiler can warn when a new Fault has no name here. The return
    // after the switch serves values outside the enumeration.
    switch (f) {
    case Fault::missing_file:
        return "missing file";
    case Fault::picture_header:
        return "picture header";
    case Fault::picture_layout:
        return "picture layout";
    case Fault::sprite_centre:
        return "sprite centre";
    case Fault::level_line:
        return "level line";
    case Fault::border:
        return "border";
    case Fault::start:
        return "start";
    case Fault::unreachable:
        return "unreachable";
    case Fault::centre_colour:
        return "centre colour";
    }
    return "?";
}

std::vector<Problem> check_data(std::optional<std::span<const std::uint8_t>> picture,
                                std::optional<std::span<const std::uint8_t>> level)
{
    std::vector<Problem> out;
    // nullopt means the file was not read; an empty span is a file of no bytes and goes through
    // the checks. Both texts must begin with the file name, by which check_directory tells them
    // apart.
    if (!picture)
        out.push_back({Fault::missing_file, std::string(machine::picture_file) + " (the picture) cannot be read"});
    if (!level)
        out.push_back({Fault::missing_file, std::string(machine::level_file) + " (the level) cannot be read"});
    if (picture) {
        check_header(*picture, out);
        if (picture->size() >= 128)
            check_layout(*picture, out);
    }
    if (level)
        check_level_lines(*level, out);
    // The board needs both files. Problems found so far do not prevent it, so a faulty picture or
    // level is still judged by the board it produces.
    if (!picture || !level)
        return out;

    const picture::Board board = picture::start_up_board(*picture, *level);
    check_sprites(board, out);
    check_board(board, *level, out);
    return out;
}

std::vector<Problem> check_directory(const std::filesystem::path& dir)
{
    const Loaded picture = load(dir / machine::picture_file, "the picture", picture_cap, Fault::picture_layout,
                                "more than a header, a 320x200 image at its longest, the marker and a palette");
    const Loaded level =
        load(dir / machine::level_file, "the level", level_cap, Fault::level_line, "where the game reads 1050");
    // The span only views the bytes in Loaded, so both results have to live until check_data
    // returns.
    auto span_of = [](const Loaded& f) -> std::optional<std::span<const std::uint8_t>> {
        if (!f.bytes)
            return std::nullopt;
        return std::span<const std::uint8_t>(*f.bytes);
    };
    // A file not read is one problem, the one load found, in place of "cannot be read".
    auto problems = check_data(span_of(picture), span_of(level));
    // A missing_file problem arises only for a file without bytes, so its `trouble` is set. The
    // replacement may carry another fault: a level over the limit becomes level_line.
    for (auto& p : problems)
        if (p.fault == Fault::missing_file)
            p = *(p.text.starts_with(machine::picture_file) ? picture : level).trouble;
    return problems;
}

}  // namespace check
