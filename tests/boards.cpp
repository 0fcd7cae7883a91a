/*
 * Makes a picture file and level text in memory and puts them on a headless PC under the two names
 * the game's data has. A Picture starts as a strip of eight one-coloured 8x8 sprites along the top
 * and is encoded by pcx(). Levels stay rows of characters, changed through wall() in pixel
 * coordinates, until level() joins them into bytes.
 */
#include "boards.h"

#include "tools/pcx_writer.h"

namespace boards {

Picture::Picture()
{
    static constexpr unsigned char colours[8] = {1, 2, 3, 4, 5, 48, 49, 50};
    for (int k = 0; k < 8; ++k)
        sprite(k, colours[k]);
    // Gives every index its own colour: 200 becomes 200, 55, 100.
    for (int i = 0; i < 256; ++i) {
        palette[static_cast<std::size_t>(3 * i)] = static_cast<unsigned char>(i);
        palette[static_cast<std::size_t>(3 * i + 1)] = static_cast<unsigned char>(255 - i);
        palette[static_cast<std::size_t>(3 * i + 2)] = static_cast<unsigned char>(i / 2);
    }
}

// Takes the cell's top left pixel, not a cell number. set() does no range check, so x may be at
// most 312 and y at most 192.
void Picture::fill_cell(int x, int y, unsigned char c)
{
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            set(x + i, y + j, c);
}

void Picture::sprite(int k, unsigned char c) { fill_cell(8 * k, 0, c); }

std::vector<unsigned char> Picture::pcx() const
{
    picture::Image image;
    image.pixels = pixels;
    for (std::size_t i = 0; i < image.palette.size(); ++i)
        image.palette[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
    return picture::write_pcx(image);
}

std::vector<unsigned char> level(const std::vector<std::string>& rows, const char* line_end)
{
    std::vector<unsigned char> out;
    for (const auto& row : rows) {
        // The line end follows the last row too: 25 rows of 40 with CR LF make 1050 bytes.
        out.insert(out.end(), row.begin(), row.end());
        for (const char* c = line_end; *c; ++c)
            out.push_back(static_cast<unsigned char>(*c));
    }
    return out;
}

std::vector<std::string> bordered()
{
    std::vector<std::string> rows(25, "1" + std::string(38, '.') + "1");
    rows.front() = rows.back() = std::string(40, '1');
    return rows;
}

std::vector<std::string> open_level() { return std::vector<std::string>(25, std::string(40, '.')); }

void wall(std::vector<std::string>& rows, int x, int y, bool on)
{
    // Pixels become cells by dividing by 8, and at() throws for a cell past the edge, such as x =
    // 320.
    rows.at(static_cast<std::size_t>(y / 8)).at(static_cast<std::size_t>(x / 8)) = on ? '1' : '.';
}

std::vector<std::string> pocketed()
{
    auto rows = bordered();
    // Fills a block of 5 by 3 cells, x 272 to 304 and y 8 to 24. Clearing the two pockets must
    // come after it; the cell at x = 288 stays as the wall between them.
    for (int x = pocket0_x - 8; x <= pocket1_x + 8; x += 8)
        for (int y = pocket0_y - 8; y <= pocket0_y + 8; y += 8)
            wall(rows, x, y);
    wall(rows, pocket0_x, pocket0_y, false);
    wall(rows, pocket1_x, pocket1_y, false);
    return rows;
}

void install(machine::HeadlessPc& pc, const Picture& picture, const std::vector<std::string>& rows)
{
    pc.add_file("tovkel01.dat", picture.pcx());
    pc.add_file("tovkel02.dat", level(rows));
}

}  // namespace boards
