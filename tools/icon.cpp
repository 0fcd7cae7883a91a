/*
 * Turns a small grid of named sprites into an RGBA image. draw_icon picks the grid and a whole
 * scale from the size asked for, and draw looks up each sprite, enlarges its pixels to scale x
 * scale blocks and takes their colours from the palette. Of the sizes in icon_sizes, just 24 uses
 * the 3x3 grid.
 */
#include "tools/icon.h"

#include <stdexcept>
#include <string>

namespace picture {

namespace {

constexpr int cell = 8;

// The snake comes up the right-hand side and turns left, its head over a coin.
constexpr const char* motif_2x2[2][2] = {
    {"segment", "segment"},
    {"coin-0", "segment"},
};
// The same for 24 pixels, which is no whole multiple of 16.
constexpr const char* motif_3x3[3][3] = {
    {"segment", "segment", "segment"},
    {nullptr, nullptr, "segment"},
    {"coin-0", nullptr, "segment"},
};

template <int N>
std::vector<std::uint8_t> draw(const Palette& palette, const ArtFile& sprites, const char* const (&motif)[N][N],
                               int scale)
{
    const int size = N * cell * scale;
    // Zero bytes mean alpha 0, so grid cells without a sprite need no drawing.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size * size) * 4, 0);
    for (int row = 0; row < N; ++row)
        for (int col = 0; col < N; ++col) {
            if (!motif[row][col])
                continue;
            const Art& art = sprites.art(motif[row][col]);
            if (art.width() != cell || art.height() != cell)
                throw SourceError(sprites.name + ": '" + art.name + "' is not 8x8");
            for (int y = 0; y < size / N; ++y)
                for (int x = 0; x < size / N; ++x) {
                    // A block of scale x scale output pixels reads one sprite pixel: at scale 4, y
                    // = 13 reads row 3.
                    const int index =
                        art.rows[static_cast<std::size_t>(y / scale)][static_cast<std::size_t>(x / scale)];
                    if (index <= 0)
                        continue;  // the floor, and clear, let the desktop show through
                    const Rgb c = palette[static_cast<std::size_t>(index)];
                    std::uint8_t* p =
                        &rgba[(static_cast<std::size_t>((row * size / N + y) * size + col * size / N + x)) * 4];
                    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
                }
        }
    return rgba;
}

}  // namespace

std::vector<std::uint8_t> draw_icon(const Palette& palette, const ArtFile& sprites, int size)
{
    // 48 is a multiple of both 16 and 24 and takes the 2x2 motif at scale 3, because this test
    // comes first. 0 % 16 is 0, hence the test for size > 0.
    if (size > 0 && size % (2 * cell) == 0)
        return draw(palette, sprites, motif_2x2, size / (2 * cell));
    if (size > 0 && size % (3 * cell) == 0)
        return draw(palette, sprites, motif_3x3, size / (3 * cell));
    throw std::invalid_argument("an icon of " + std::to_string(size) + " pixels is no whole multiple of 16 or 24");
}

}  // namespace picture
