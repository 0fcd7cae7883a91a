// pengorm-png WIDTH HEIGHT < RGB > PNG: WIDTH x HEIGHT pixels of 3 bytes, row by
// row, as the PNG the desktop's Print writes of them (one writer for Print, Save
// picture and the icons). The page's tests hand it the pixels of the page's own
// PNG, to see the two builds of the writer give the same bytes.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "app/common/picture_png.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pengorm-png WIDTH HEIGHT < RGB > PNG\n");
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    std::freopen(nullptr, "rb", stdin);
    const std::vector<std::uint8_t> pixels{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    const std::vector<std::uint8_t> png = app::png_bytes(pixels, width, height, 3);
    if (png.empty()) {
        std::fprintf(stderr, "pengorm-png: %zu bytes are not %d x %d RGB pixels\n", pixels.size(), width, height);
        return 1;
    }
    std::freopen(nullptr, "wb", stdout);
    return std::fwrite(png.data(), 1, png.size(), stdout) == png.size() ? 0 : 1;
}
