// The icon tool: the PNG files it writes, read back by stb_image, and the icons
// it draws from the shipped sprites.
#include <gtest/gtest.h>

#include <random>

#include "tools/icon.h"
#include "tools/picture_sources.h"
#include "tools/png_writer.h"
#include "tests/app/png_read.h"

namespace {

TEST(Png, AFileReadsBackAsGivenAndPixelsOfTheWrongSizeAreRefused)
{
    const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 0, 0, 0};  // 2x1: red, then transparent
    const auto png = picture::write_png(2, 1, rgba);
    const auto image = testing_png::read_png(png, 4);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 1);
    EXPECT_EQ(image->pixels, rgba);
    // 3x1 pixels need 12 bytes and there are 8.
    EXPECT_THROW(picture::write_png(3, 1, rgba), std::invalid_argument);
    // No bytes do match a size of 0x0, yet a picture without pixels is refused.
    EXPECT_THROW(picture::write_png(0, 0, {}), std::invalid_argument);
}

// Pictures of every kind read back whole; an icon's runs of whole pixels come
// out a small fraction of their size.
TEST(Png, EveryKindOfPictureReadsBackWhole)
{
    enum class Kind { flat, noise, gradient, icon };
    struct Case {
        const char* name;
        Kind kind;
        int w, h;
    };
    const Case cases[] = {{"one pixel", Kind::flat, 1, 1},
                          {"noise", Kind::noise, 50, 25},
                          {"gradient", Kind::gradient, 300, 30},
                          {"icon", Kind::icon, 256, 256}};
    // A fixed seed, so the noise is the same in every run and a failure can be repeated.
    std::mt19937 random(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(c.w * c.h * 4));
        for (std::size_t i = 0; i < rgba.size(); ++i) {
            // i counts bytes and i / 4 pixels: at width 50, byte 203 is in pixel 50, which is x 0
            // of row 1.
            const int x = static_cast<int>(i / 4) % c.w, y = static_cast<int>(i / 4) / c.w;
            switch (c.kind) {
            case Kind::flat: rgba[i] = 200; break;
            case Kind::noise: rgba[i] = static_cast<std::uint8_t>(random()); break;
            // The cast keeps the low eight bits: at x 299 and y 29 the value is 1238, stored as
            // 214.
            case Kind::gradient: rgba[i] = static_cast<std::uint8_t>(x * y / 7); break;
            // x / 16 and y / 16 stay the same over a block of 16 by 16 pixels, so each block has
            // one colour; i % 4 sets its four channels apart.
            case Kind::icon: rgba[i] = static_cast<std::uint8_t>(x / 16 * 37 + y / 16 + i % 4); break;
            }
        }
        const auto png = picture::write_png(c.w, c.h, rgba);
        const auto image = testing_png::read_png(png, 4);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, c.w);
        EXPECT_EQ(image->height, c.h);
        EXPECT_EQ(image->pixels, rgba);
        // The icon is 262,144 bytes of pixels, so its file must be smaller than 5,242. A writer
        // that stored the pixels unpacked would read back correctly and fail only here.
        if (c.kind == Kind::icon) {
            EXPECT_LT(png.size(), rgba.size() / 50);
        }
    }
}

// Reads the palette and sprites from the source tree for each test, so the icons are checked
// against the data itself and not against stored pictures.
class Icons : public testing::Test {
protected:
    picture::Palette palette =
        picture::parse_palette(picture::read_text(PENGORM_SOURCE_DIR "/data/palette.txt"), "palette.txt");
    picture::ArtFile sprites =
        picture::parse_art(picture::read_text(PENGORM_SOURCE_DIR "/data/sprites.txt"), "sprites.txt");

    // The icon's pixel against the sprite's pixel it scales, through the palette; the floor transparent.
    void expect_cell(const std::vector<std::uint8_t>& icon, int size, int scale, int cx, int cy, const char* sprite)
    {
        const picture::Art& art = sprites.art(sprite);
        for (int y = 0; y < 8 * scale; ++y)
            for (int x = 0; x < 8 * scale; ++x) {
                // Dividing by the scale repeats each sprite pixel: at scale 3, columns 0 to 2 all
                // read sprite column 0.
                const int index = art.rows[static_cast<std::size_t>(y / scale)][static_cast<std::size_t>(x / scale)];
                // cx and cy count cells of 8 * scale pixels. In an icon of 32 at scale 2, cell 1,0
                // starts at pixel 16 of the first row, which is byte 64.
                const std::uint8_t* p =
                    &icon[static_cast<std::size_t>(((cy * 8 * scale + y) * size + cx * 8 * scale + x) * 4)];
                // Only the alpha is checked for the floor, since the colour of a transparent pixel
                // does not show.
                if (index == 0) {
                    ASSERT_EQ(p[3], 0) << sprite << " at " << x << "," << y;
                    continue;
                }
                const picture::Rgb c = palette[static_cast<std::size_t>(index)];
                ASSERT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{c.r, c.g, c.b, 255}))
                    << sprite << " at " << x << "," << y;
            }
    }
};

TEST_F(Icons, EverySizeIsTheSpritesScaledByWholePixels)
{
    for (int size : picture::icon_sizes) {
        SCOPED_TRACE(size);
        const auto icon = picture::draw_icon(palette, sprites, size);
        // Stops the test on a wrong size, because expect_cell indexes the pixels without a check
        // of its own.
        ASSERT_EQ(icon.size(), static_cast<std::size_t>(size * size * 4));
        // Multiples of 16 hold two cells of 8 a side, and other sizes three. A size of 48 fits
        // both and is checked as two cells at scale 3; a size of 24 would be three cells at scale
        // 1.
        if (size % 16 == 0) {
            const int scale = size / 16;
            expect_cell(icon, size, scale, 0, 0, "segment");
            expect_cell(icon, size, scale, 1, 0, "segment");
            expect_cell(icon, size, scale, 0, 1, "coin-0");
            expect_cell(icon, size, scale, 1, 1, "segment");
        } else {
            expect_cell(icon, size, size / 24, 0, 2, "coin-0");
            expect_cell(icon, size, size / 24, 2, 1, "segment");
        }
    }
}

TEST_F(Icons, ASizeThatCannotStaySharpIsRefused)
{
    // 20 and 40 are multiples of neither 16 nor 24. 0 and -16 do divide evenly, so they show that
    // the size must be above zero as well.
    for (int size : {0, 20, 40, -16})
        EXPECT_THROW(picture::draw_icon(palette, sprites, size), std::invalid_argument) << size;
}

}  // namespace
