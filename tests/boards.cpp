#include "boards.h"

namespace boards {

Picture::Picture()
{
    static constexpr unsigned char colours[8] = {1, 2, 3, 4, 5, 48, 49, 50};
    for (int k = 0; k < 8; ++k)
        sprite(k, colours[k]);
    for (int i = 0; i < 256; ++i) {
        palette[static_cast<std::size_t>(3 * i)] = static_cast<unsigned char>(i);
        palette[static_cast<std::size_t>(3 * i + 1)] = static_cast<unsigned char>(255 - i);
        palette[static_cast<std::size_t>(3 * i + 2)] = static_cast<unsigned char>(i / 2);
    }
}

void Picture::fill_cell(int x, int y, unsigned char c)
{
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            set(x + i, y + j, c);
}

void Picture::sprite(int k, unsigned char c) { fill_cell(8 * k, 0, c); }

std::vector<unsigned char> header()
{
    std::vector<unsigned char> h(128, 0);
    h[0] = 10, h[1] = 5, h[2] = 1, h[3] = 8;
    h[8] = 319 & 255, h[9] = 319 >> 8, h[10] = 199, h[11] = 0;
    h[65] = 1, h[66] = 320 & 255, h[67] = 320 >> 8;
    return h;
}

std::vector<unsigned char> encode(const unsigned char* pixels, std::size_t n)
{
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i < n;) {
        std::size_t run = 1;
        while (i + run < n && run < 63 && pixels[i + run] == pixels[i])
            ++run;
        if (run > 1 || pixels[i] >= 192)
            out.push_back(static_cast<unsigned char>(192 + run));
        out.push_back(pixels[i]);
        i += run;
    }
    return out;
}

std::vector<unsigned char> Picture::pcx() const
{
    std::vector<unsigned char> out = header();
    for (int y = 0; y < 200; ++y) {
        auto row = encode(&pixels[static_cast<std::size_t>(y * 320)], 320);
        out.insert(out.end(), row.begin(), row.end());
    }
    out.push_back(12);
    out.insert(out.end(), palette.begin(), palette.end());
    return out;
}

std::vector<unsigned char> level(const std::vector<std::string>& rows, const char* line_end)
{
    std::vector<unsigned char> out;
    for (const auto& row : rows) {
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
    rows.at(static_cast<std::size_t>(y / 8)).at(static_cast<std::size_t>(x / 8)) = on ? '1' : '.';
}

std::vector<std::string> pocketed()
{
    auto rows = bordered();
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
