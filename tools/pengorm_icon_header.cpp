// pengorm-icon-header SOURCES OUTPUT SIZE: the window's icon, drawn from palette.txt
// and sprites.txt in SOURCES as the desktop icons are, written to OUTPUT as a C++
// header of SIZE x SIZE RGBA bytes that the desktop PC builds in.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/icon.h"
#include "tools/picture_sources.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: pengorm-icon-header SOURCES OUTPUT SIZE\n");
        return 2;
    }
    try {
        const std::filesystem::path sources = argv[1], output = argv[2];
        const int size = std::stoi(argv[3]);
        auto palette = picture::parse_palette(picture::read_text(sources / "palette.txt"), "palette.txt");
        auto sprites = picture::parse_art(picture::read_text(sources / "sprites.txt"), "sprites.txt");
        const auto rgba = picture::draw_icon(palette, sprites, size);
        std::ostringstream text;
        text << "// Made by pengorm-icon-header from data/palette.txt and data/sprites.txt.\n"
                "#pragma once\n\n#include <cstdint>\n\n"
                "inline constexpr int window_icon_size = "
             << size << ";\ninline constexpr std::uint8_t window_icon_rgba[] = {";
        for (std::size_t i = 0; i < rgba.size(); ++i)
            text << (i % 16 ? " " : "\n    ") << static_cast<int>(rgba[i]) << ',';
        text << "\n};\n";
        std::ofstream out(output, std::ios::binary);
        out << text.str();
        if (!out.flush())
            throw picture::SourceError(output.string() + ": cannot be written");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pengorm-icon-header: %s\n", e.what());
        return 1;
    }
    return 0;
}
