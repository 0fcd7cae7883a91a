// pengorm-icons SOURCES OUTPUT NAME [SIZE...]: draws the icons from palette.txt and
// sprites.txt in SOURCES as OUTPUT/SIZExSIZE/apps/NAME.png, hicolor's layout; by
// default at the desktop's sizes, or at those given (the page's favicon and app icons).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/icon.h"
#include "tools/png_writer.h"
#include "tools/picture_sources.h"

// Both sources are read and parsed before the loop, so a fault in either ends the run with no
// directory or file made. A failure at a later size leaves the smaller set of files already
// written.
int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: pengorm-icons SOURCES OUTPUT NAME [SIZE...]\n");
        return 2;
    }
    try {
        const std::filesystem::path sources = argv[1], output = argv[2];
        auto palette = picture::parse_palette(picture::read_text(sources / "palette.txt"), "palette.txt");
        auto sprites = picture::parse_art(picture::read_text(sources / "sprites.txt"), "sprites.txt");
        std::vector<int> sizes(std::begin(picture::icon_sizes), std::end(picture::icon_sizes));
        if (argc > 4) {
            // Sizes on the command line replace the default ones rather than adding to them.
            sizes.clear();
            for (int i = 4; i < argc; ++i)
                sizes.push_back(std::stoi(argv[i]));
        }
        for (int size : sizes) {
            auto png = picture::write_png(size, size, picture::draw_icon(palette, sprites, size));
            // Size 48 with the name pengorm gives OUTPUT/48x48/apps/pengorm.png.
            const auto dir = output / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
            // Directories that already exist are accepted, and the stream below would not create
            // missing ones.
            std::filesystem::create_directories(dir);
            const auto file = dir / (std::string(argv[3]) + ".png");
            std::ofstream out(file, std::ios::binary);
            out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            // A failed open or write leaves the stream in error, so this one test after the flush
            // catches both; the destructor would report nothing.
            if (!out.flush())
                throw picture::SourceError(file.string() + ": cannot be written");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pengorm-icons: %s\n", e.what());
        return 1;
    }
    return 0;
}
