// snake-picture SOURCES OUTPUT [--ppm FILE]: makes the game's picture file from
// palette.txt, sprites.txt, background.txt and the level in SOURCES.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "tools/compose.h"
#include "tools/ppm.h"
#include "tools/sources.h"

int main(int argc, char** argv)
{
    // argc counts the program's name, so 3 is the plain form and 5 the one with --ppm FILE.
    if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--ppm")) {
        std::fprintf(stderr, "usage: snake-picture SOURCES OUTPUT [--ppm FILE]\n");
        return 2;
    }
    try {
        const std::filesystem::path sources = argv[1];
        auto palette = picture::parse_palette(picture::read_text(sources / "palette.txt"), "palette.txt");
        auto sprites = picture::parse_art(picture::read_text(sources / "sprites.txt"), "sprites.txt");
        auto background = picture::parse_art(picture::read_text(sources / "background.txt"), "background.txt");
        auto level = picture::read_bytes(sources / "tovkel02.dat");
        // compose and write_pcx run before the output is opened, so if they throw, an existing
        // file is left untouched.
        auto image = picture::compose(palette, sprites, background, level);

        auto bytes = picture::write_pcx(image);
        std::ofstream out(argv[2], std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing first brings out write errors still hidden in the buffer; a failed open is also
        // caught here.
        if (!out.flush())
            throw picture::SourceError(std::string(argv[2]) + ": cannot be written");
        // Written last and from the raw indices, so a failed preview gives exit status 1 with the
        // picture already on disk.
        if (argc == 5)
            picture::write_ppm(argv[4], image.pixels.data(), image.palette);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "snake-picture: %s\n", e.what());
        return 1;
    }
    return 0;
}
