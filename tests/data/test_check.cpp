// The data checker: silent on the shipped data, and each fault class reported on
// a small board that is right but for one thing.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>

#include "tools/check.h"
#include "tools/pcx_writer.h"

namespace {

using check::Fault;
using Bytes = std::vector<std::uint8_t>;

// One line for each problem, the fault's name before its text. The tests use it as the failure
// message and also search it for expected words.
std::string listed(const std::vector<check::Problem>& problems)
{
    std::string out;
    for (const auto& p : problems)
        out += std::string(check::name(p.fault)) + ": " + p.text + "\n";
    return out;
}

TEST(CheckShippedData, FindsNothingWrong)
{
    // PENGORM_DATA_DIR is a macro that the build has to define as the directory of the shipped
    // files.
    const auto problems = check::check_directory(PENGORM_DATA_DIR);
    EXPECT_TRUE(problems.empty()) << listed(problems);
}

// A small right board: a plain strip (wall 1, segment 2, slimes 3..5, coins
// 48..50) on a floor of 0, and a level with walls on the border only.
struct Data {
    // Edited before encoding, for faults that a well-formed picture can have.
    picture::Image image;
    std::vector<std::string> rows;
    // Put after every row, the last included; a case replaces it to give the whole level other
    // line ends.
    std::string line_end = "\r\n";
    // Runs on the encoded bytes, for faults an image cannot express, such as a cut file or a false
    // header. The default does nothing, so picture_file can call it without a check.
    std::function<void(Bytes&)> edit_file = [](Bytes&) {};

    Data()
    {
        // Sprite k fills x 8k..8k+7 of the top eight pixel rows: k = 5, the first coin, is colour
        // 48 at x 40..47. The strip lies under the top border's first eight cells, where the walls
        // of row 0 cover it.
        const std::uint8_t colours[8] = {1, 2, 3, 4, 5, 48, 49, 50};
        for (int k = 0; k < 8; ++k)
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i)
                    image.at(8 * k + i, j) = colours[k];
        // 25 rows of 40 characters: '1' is a wall and '.' leaves the picture's floor visible.
        rows.assign(25, "1" + std::string(38, '.') + "1");
        rows.front() = rows.back() = std::string(40, '1');
    }
    void wall(int column, int row, char c = '1')
    {
        // at() throws on a cell outside the level, so a mistyped case fails instead of writing
        // elsewhere. Other characters than '1' go through here too: '.' opens a gap.
        rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column)) = c;
    }
    // Changes the one pixel that decides what a cell is: column 20, row 10 has its centre at (164,
    // 84). The other 63 pixels keep their colour, so the cell still looks like floor.
    void centre(int column, int row, std::uint8_t c) { image.at(8 * column + 4, 8 * row + 4) = c; }

    Bytes picture_file() const
    {
        // The order matters: the image is encoded first and edit_file then changes the result, so
        // offsets in a case count from the ends of the finished file.
        Bytes file = picture::write_pcx(image);
        edit_file(file);
        return file;
    }
    Bytes level_file() const
    {
        Bytes out;
        for (const auto& row : rows) {
            out.insert(out.end(), row.begin(), row.end());
            out.insert(out.end(), line_end.begin(), line_end.end());
        }
        return out;
    }
};

// Both files are held in named locals because the spans own nothing; the bytes must outlive the
// call.
std::vector<check::Problem> run(const Data& d)
{
    const Bytes picture = d.picture_file(), level = d.level_file();
    return check::check_data(std::span<const std::uint8_t>(picture), std::span<const std::uint8_t>(level));
}

// Repeats fold into one, so a case states which classes of fault appear and not how many problems
// there are.
std::set<Fault> faults(const std::vector<check::Problem>& problems)
{
    std::set<Fault> out;
    for (const auto& p : problems)
        out.insert(p.fault);
    return out;
}

// The baseline for the fault cases: if the unchanged board had a problem of its own, their exact
// sets would be wrong.
TEST(Check, PlainBoardIsFine)
{
    const auto problems = run(Data{});
    EXPECT_TRUE(problems.empty()) << listed(problems);
}

TEST(Check, GapBytesWithoutA12AreHarmless)
{
    // The loader skips them to the marker and then reads the standard palette.
    Data d;
    // The last 769 bytes are the marker 12 and 768 bytes of palette, so this inserts just before
    // the marker. None of the three bytes is 12, which would be taken for the marker.
    d.edit_file = [](Bytes& f) { f.insert(f.end() - 769, {0, 200, 13}); };
    const auto problems = run(d);
    EXPECT_TRUE(problems.empty()) << listed(problems);
}

// One change to the right board and what the checker must then say.
struct FaultCase {
    const char* what;
    std::function<void(Data&)> change;
    // The exact set: a fault that follows from the change has to be listed as well.
    std::set<Fault> want;
    const char* words;  // part of one message
};

// Shows the case by name in failures; GoogleTest would otherwise dump the bytes of the struct.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.what; }

class CheckFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(CheckFaults, AreReportedInPlainWords)
{
    Data d;
    // Each case starts from a fresh board, so no change can leak into the next.
    GetParam().change(d);
    const auto problems = run(d);
    // Equality of the sets also catches a checker that reports too much.
    EXPECT_EQ(faults(problems), GetParam().want) << listed(problems);
    EXPECT_NE(listed(problems).find(GetParam().words), std::string::npos) << listed(problems);
}

// Stores a 16-bit value low byte first, as the PCX header has it: 639 becomes 127, 2. Values must
// fit in 0..65535.
void set_word(Bytes& file, std::size_t at, int value)
{
    file[at] = static_cast<std::uint8_t>(value & 255);
    file[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Some changes break more than one rule. A free centre in the wall sprite also opens the border,
// which is drawn with that sprite. With columns 0..7 of the top row uncovered, sprites 0 to 4 are
// still deadly (colours 1 to 5), and just the three coins leave holes, in columns 5 to 7. Cutting
// 700 bytes off the end leaves 68 of the palette's 768. Case names become test names, so they must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckFaults,
    testing::Values(
        FaultCase{"wall_centre_free",
                  [](Data& d) { d.image.at(4, 4) = 0; },
                  {Fault::sprite_centre, Fault::border},
                  "sprite 0, the wall (strip x 0..7): centre pixel (4, 4) is colour 0 (free), not deadly (1..23)"},
        FaultCase{"segment_centre_passable",
                  [](Data& d) { d.image.at(12, 4) = 30; },
                  {Fault::sprite_centre},
                  "the snake can cross its own body"},
        FaultCase{"slime_frame_centre_money",
                  [](Data& d) { d.image.at(36, 4) = 50; },
                  {Fault::sprite_centre},
                  "slime frame 2"},
        FaultCase{"coin_frame_centre_deadly",
                  [](Data& d) { d.image.at(60, 4) = 23; },
                  {Fault::sprite_centre},
                  "money frame 2 (strip x 56..63): centre pixel (4, 4) is colour 23 (deadly), not money (48..54)"},
        FaultCase{"coin_centre_just_past_money",
                  [](Data& d) { d.image.at(44, 4) = 55; },
                  {Fault::sprite_centre},
                  "money frame 0"},
        FaultCase{"gap_in_the_bottom_border",
                  [](Data& d) { d.wall(10, 24, '.'); },
                  {Fault::border},
                  "1 border cells without a deadly wall"},
        FaultCase{"border_wall_of_another_character",
                  [](Data& d) { d.wall(39, 5, '#'); },
                  {Fault::border},
                  "column 39, row 5"},
        // The strip shows where no wall covers it: the coins' cells are money, not walls.
        FaultCase{"uncovered_strip",
                  [](Data& d) { d.rows[0].replace(0, 8, "........"); },
                  {Fault::border},
                  "3 border cells without a deadly wall, so the snake or a slime can leave the board: column 5, row 0; "
                  "column 6, row 0; column 7, row 0"},
        FaultCase{"wall_on_the_start_cell",
                  [](Data& d) { d.wall(1, 13); },
                  {Fault::start, Fault::unreachable},
                  "the start cell (column 1, row 13) shows colour 1 (deadly): the snake dies at once"},
        FaultCase{"wall_ahead_of_the_start",
                  [](Data& d) { d.wall(2, 13); },
                  {Fault::start},
                  "the cell ahead of the start (column 2, row 13)"},
        FaultCase{"passable_colour_ahead_of_the_start",
                  [](Data& d) { d.centre(2, 13, 40); },
                  {Fault::start},
                  "colour 40 (blocking): it must be free"},
        FaultCase{"walled_in_cell",
                  [](Data& d) {
                      // Walls on the four sides of column 21, row 4. The diagonal neighbours stay
                      // free, which does not help a snake that moves only straight, so exactly one
                      // cell is cut off.
                      for (auto [c, r] : {std::pair{20, 4}, std::pair{22, 4}, std::pair{21, 3}, std::pair{21, 5}})
                          d.wall(c, r);
                  },
                  {Fault::unreachable},
                  "1 free cells the snake can never reach from the start"},
        FaultCase{"room_cut_off_by_a_wall",
                  [](Data& d) {
                      // The wall fills column 30 from row 1 to row 23 and separates columns 31 to
                      // 38 from the start: 8 columns by 23 rows are the 184 cells in the message.
                      for (int r = 1; r < 24; ++r)
                          d.wall(30, r);
                  },
                  {Fault::unreachable},
                  "184 free cells"},
        FaultCase{"deadly_pixel_at_a_free_centre",
                  [](Data& d) { d.centre(20, 10, 7); },
                  {Fault::centre_colour},
                  "an invisible wall: column 20, row 10"},
        FaultCase{"money_pixel_at_a_free_centre",
                  [](Data& d) { d.centre(20, 10, 54); },
                  {Fault::centre_colour},
                  "a money colour at their centre"},
        FaultCase{"short_level_line",
                  [](Data& d) { d.rows[5].pop_back(); },
                  {Fault::level_line, Fault::border},
                  "level line 6: 39 characters, not 40"},
        // Read out of step, the walls run diagonally and cut the board up.
        FaultCase{"lf_line_ends",
                  [](Data& d) { d.line_end = "\n"; },
                  {Fault::level_line, Fault::border, Fault::unreachable},
                  "level line 1: ends in LF alone"},
        FaultCase{"level_of_24_lines",
                  [](Data& d) { d.rows.pop_back(); },
                  {Fault::level_line, Fault::border},
                  "level: 24 lines, the game reads 25"},
        FaultCase{"walls_after_line_25",
                  // emplaced: a moved temporary trips GCC 12's -Warray-bounds over the precompiled header
                  [](Data& d) { d.rows.emplace_back(40, '1'); },
                  {Fault::level_line},
                  "walls after line 25"},
        FaultCase{"header_of_640x480",
                  [](Data& d) {
                      // Words 8 and 10 hold the last column and row, hence 639 and 479 for
                      // 640x480, while word 66 is a count of bytes and takes 640 itself. The pixel
                      // data stays as it was, so only the header is at fault.
                      d.edit_file = [](Bytes& f) { set_word(f, 8, 639), set_word(f, 10, 479), set_word(f, 66, 640); };
                  },
                  {Fault::picture_header},
                  "the header describes 640x480 at 8 bits in 1 plane(s), 640 bytes a line"},
        FaultCase{"header_of_four_planes",
                  [](Data& d) { d.edit_file = [](Bytes& f) { f[3] = 1, f[65] = 4; }; },
                  {Fault::picture_header},
                  "at 1 bits in 4 plane(s)"},
        FaultCase{"palette_cut_short",
                  [](Data& d) { d.edit_file = [](Bytes& f) { f.resize(f.size() - 700); }; },
                  {Fault::picture_layout},
                  "the palette holds 68 bytes; the game reads 765"},
        FaultCase{"a_12_before_the_marker",
                  [](Data& d) { d.edit_file = [](Bytes& f) {
                                    // Inserted before the real marker like the harmless gap bytes,
                                    // but with a 12 among them: the game stops at that one and
                                    // reads its palette from too early a byte.
                                    f.insert(f.end() - 769, {5, 12, 7});
                                }; },
                  {Fault::picture_layout},
                  "the game takes its palette from byte"},
        // The strip and the floor above the cut still load; the rest stays 0.
        FaultCase{"image_cut_short",
                  [](Data& d) { d.edit_file = [](Bytes& f) { f.resize(1000); }; },
                  {Fault::picture_layout},
                  "the file ends inside the image, after 20286 of 64000 pixels"},
        FaultCase{"image_cut_inside_the_strip",
                  [](Data& d) { d.edit_file = [](Bytes& f) { f.resize(130); }; },
                  {Fault::picture_layout, Fault::sprite_centre, Fault::border},
                  "sprite 7, the money frame 2"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.what); });

TEST(Check, MissingFilesAreNamed)
{
    const Data d;
    const Bytes level = d.level_file();
    // Only the picture is absent. The level is a right one, so the result must be the missing file
    // alone, with no faults derived from a picture that was never read.
    const auto problems = check::check_data(std::nullopt, std::span<const std::uint8_t>(level));
    // An ASSERT, because the next line indexes the first problem and the list could be empty.
    ASSERT_EQ(faults(problems), std::set<Fault>{Fault::missing_file}) << listed(problems);
    EXPECT_EQ(problems[0].text, "tovkel01.dat (the picture) cannot be read");
}

// Runs the checker on real files and then compares their contents, and the level's write time,
// with what was there before.
TEST(Check, LeavesTheFilesAsTheyWere)
{
    const auto dir = std::filesystem::temp_directory_path() / ("pengorm-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Data d;
    // A wall right ahead of the start gives exactly Fault::start, so the files are known to have
    // been read and judged.
    d.wall(2, 13);  // something to report
    const Bytes picture = d.picture_file(), level = d.level_file();
    // The pairs hold pointers, so the bytes are not copied. Each stream closes at the end of its
    // turn, which puts the file on disk before its time is taken.
    for (auto [name, bytes] : {std::pair{"tovkel01.dat", &picture}, std::pair{"tovkel02.dat", &level}}) {
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    }
    // Taken after the last write and before the check, so any later write by the checker would
    // move it.
    const auto before = std::filesystem::last_write_time(dir / "tovkel02.dat");

    const auto problems = check::check_directory(dir);
    EXPECT_EQ(faults(problems), std::set<Fault>{Fault::start}) << listed(problems);
    // Compares with the bytes kept in memory, so a file rewritten with other contents is found and
    // named.
    for (auto [name, bytes] : {std::pair{"tovkel01.dat", &picture}, std::pair{"tovkel02.dat", &level}}) {
        std::ifstream in(dir / name, std::ios::binary);
        EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), *bytes) << name;
    }
    // Catches a rewrite with identical contents too, which the comparison of bytes cannot see.
    EXPECT_EQ(std::filesystem::last_write_time(dir / "tovkel02.dat"), before);
    // The checks above are EXPECTs, which do not return, so the directory is removed even when one
    // of them fails.
    std::filesystem::remove_all(dir);
}

}  // namespace
