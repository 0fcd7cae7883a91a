// pengorm-picture SOURCES OUTPUT [--ppm FILE]: makes the game's picture file from
// palette.txt, sprites.txt, background.txt and the level in SOURCES.
// pengorm-picture --encode: the picture file of 64,000 palette indices and a
// 768-byte palette (8-bit r, g, b) read from stdin, to stdout (the tests' boards).
#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "machine/files.h"
#include "tools/compose.h"
#include "tools/ppm_writer.h"
#include "tools/picture_sources.h"

namespace {

int encode()
{
    // The stream-buffer iterators take every byte as it is; formatted reading would skip those
    // that look like white space.
    std::vector<char> in{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    picture::Image image;
    // 64,000 indices and 3 * 256 palette bytes make 64,768; the exact match keeps the copies below
    // within the input.
    if (in.size() != image.pixels.size() + 3 * image.palette.size()) {
        std::fprintf(stderr, "pengorm-picture: --encode takes 64,768 bytes on stdin, not %zu\n", in.size());
        return 1;
    }
    std::copy_n(in.begin(), image.pixels.size(), image.pixels.begin());
    for (std::size_t i = 0; i < image.palette.size(); i++) {
        // Colour i starts at 64,000 + 3 * i, so colour 2 is bytes 64,006 to 64,008.
        const char* c = &in[image.pixels.size() + 3 * i];
        // Where char is signed, a byte of 200 arrives as -56; the cast makes it 200 again.
        image.palette[i] = {static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                            static_cast<std::uint8_t>(c[2])};
    }
    auto bytes = picture::write_pcx(image);
    std::cout.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return std::cout.flush() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // This comes before the count check, which would refuse a single argument.
    if (argc == 2 && std::string(argv[1]) == "--encode")
        return encode();
    if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--ppm")) {
        std::fprintf(stderr, "usage: pengorm-picture SOURCES OUTPUT [--ppm FILE] | --encode\n");
        return 2;
    }
    try {
        const std::filesystem::path sources = argv[1];
        auto palette = picture::parse_palette(picture::read_text(sources / "palette.txt"), "palette.txt");
        auto sprites = picture::parse_art(picture::read_text(sources / "sprites.txt"), "sprites.txt");
        auto background = picture::parse_art(picture::read_text(sources / "background.txt"), "background.txt");
        auto level = picture::read_bytes(sources / machine::level_file);
        auto image = picture::compose(palette, sprites, background, level);

        // The picture is complete in memory before OUTPUT is opened, since opening truncates it; a
        // fault in the sources thus leaves an earlier file untouched.
        auto bytes = picture::write_pcx(image);
        std::ofstream out(argv[2], std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            throw picture::SourceError(std::string(argv[2]) + ": cannot be written");
        // The PPM shows the same indices and palette as the file just written; if it fails, the
        // status is 1 though OUTPUT is already there.
        if (argc == 5)
            picture::write_ppm(argv[4], image.pixels.data(), image.palette);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pengorm-picture: %s\n", e.what());
        return 1;
    }
    return 0;
}
