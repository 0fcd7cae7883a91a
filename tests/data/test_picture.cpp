// The shipped picture: built from the sources in data/, it decodes through the
// game's own loader to exactly the intended screen and palette. And the source
// formats refuse what would make a wrong picture.
#include <gtest/gtest.h>

#include "graphics/pcx.h"
#include "machine/headless/headless.h"
#include "tools/compose.h"
#include "tools/picture_sources.h"

namespace {

// The build must define both macros as string literals, as this one is joined to "/data" by the
// preprocessor's rule for adjacent literals.
const std::filesystem::path sources = PENGORM_SOURCE_DIR "/data";
const std::filesystem::path built = PENGORM_DATA_DIR;

// Composes the picture afresh from the four source files at each call, without touching the built
// directory. The names passed beside the texts are the ones a SourceError reports.
picture::Image intended()
{
    return picture::compose(picture::parse_palette(picture::read_text(sources / "palette.txt"), "palette.txt"),
                            picture::parse_art(picture::read_text(sources / "sprites.txt"), "sprites.txt"),
                            picture::parse_art(picture::read_text(sources / "background.txt"), "background.txt"),
                            picture::read_bytes(sources / "tovkel02.dat"));
}

TEST(ShippedPicture, IsMadeFromTheSources)
{
    // Compared byte for byte, so a built file left over from older sources fails here even if it
    // would decode well.
    EXPECT_EQ(picture::read_bytes(built / "tovkel01.dat"), picture::write_pcx(intended()));
    EXPECT_EQ(picture::read_bytes(built / "tovkel02.dat"), picture::read_bytes(sources / "tovkel02.dat"));
}

TEST(ShippedPicture, DecodesThroughTheGamesLoaderToTheIntendedScreenAndPalette)
{
    const picture::Image want = intended();
    machine::HeadlessPc pc;
    // The loader opens its file by bare name, so the directory has to be set before it is called.
    pc.use_directory(built);
    machine::InputStream textfil;
    laddapcx(pc, textfil, "tovkel01.dat");

    EXPECT_EQ(pc.mode(), machine::mode_graphics);
    for (int y = 0; y < picture::height; ++y)
        for (int x = 0; x < picture::width; ++x)
            ASSERT_EQ(pc.pixel(x, y), want.at(x, y)) << "pixel " << x << ", " << y;
    for (std::size_t c = 0; c < 255; ++c) {
        const picture::Rgb w = want.palette[c];
        EXPECT_EQ(pc.dac()[c], (machine::Rgb{static_cast<std::uint8_t>(w.r / 4), static_cast<std::uint8_t>(w.g / 4),
                                             static_cast<std::uint8_t>(w.b / 4)}))
            << "colour " << c;
    }
    // The loader leaves the last register as the graphics mode set it, which is why the loop above
    // ends at 254.
    EXPECT_EQ(pc.dac()[255], machine::default_graphics_dac()[255]) << "register 255 is never loaded";
}

TEST(ShippedPicture, PaletteShowsExactlyOnTheDac)
{
    // Every component a multiple of 4, so the DAC shows what the table says.
    const auto palette = intended().palette;
    // The loader divides by 4, so a component of 250 would show as 62, the same as 248. Colour 255
    // is left out because it never reaches the DAC.
    for (std::size_t c = 0; c < 255; ++c)
        for (int v : {palette[c].r, palette[c].g, palette[c].b})
            EXPECT_EQ(v % 4, 0) << "colour " << c;
}

TEST(ShippedPicture, StripHoldsTheSpritesOfTheSpriteFile)
{
    const picture::Image image = intended();
    const auto art = picture::parse_art(picture::read_text(sources / "sprites.txt"), "sprites.txt");
    // Sprite k fills x from 8k to 8k + 7 in the top eight pixel rows, so sprite 7 takes x 56 to
    // 63.
    for (std::size_t k = 0; k < picture::strip_names.size(); ++k) {
        const picture::Art& sprite = art.art(picture::strip_names[k]);
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(image.at(static_cast<int>(8 * k) + i, j),
                          sprite.rows[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)])
                    << picture::strip_names[k] << " pixel " << i << ", " << j;
    }
}

// A fault in the sources is refused with the file and line it is on.
struct SourceCase {
    const char* what;
    // A leading '!' makes the rest the whole palette instead, for cases where the complete one
    // would already define the colour in question.
    const char* palette_extra;  // appended to a complete palette
    const char* sprites_extra;  // appended to a legend and eight plain sprites
    // The whole background file, so its lines count from 1.
    const char* background;
    const char* message;  // part of the error
};

void PrintTo(const SourceCase& c, std::ostream* out) { *out << c.what; }

std::string plain_palette() { return "0-255 ramp 0 0 0 255 255 255\n"; }

std::string plain_sprites(const char* extra)
{
    std::string s = "colour . 0\ncolour w 1\ncolour m 48\n";
    for (const char* name : picture::strip_names) {
        const bool coin = std::string(name).starts_with("coin");
        s += std::string("sprite ") + name + "\n";
        for (int j = 0; j < 8; ++j)
            s += coin ? "mmmmmmmm\n" : "wwwwwwww\n";
        s += "\n";
    }
    return s + extra;
}

// Serves only the parameterised cases; the plain tests further down share the suite name but not
// this class.
class Sources : public testing::TestWithParam<SourceCase> {};

TEST_P(Sources, RefuseWithFileAndLine)
{
    const SourceCase& c = GetParam();
    try {
        // Parsing and composing sit in one try block, as some faults show only when the parts are
        // put together, such as a ninth sprite or a painted cell centre.
        picture::compose(picture::parse_palette(c.palette_extra[0] == '!' ? c.palette_extra + 1
                                                                          : plain_palette() + c.palette_extra,
                                                "palette.txt"),
                         picture::parse_art(plain_sprites(c.sprites_extra), "sprites.txt"),
                         picture::parse_art(c.background, "background.txt"), std::vector<std::uint8_t>{});
        // Reached only when nothing was thrown. FAIL returns from the test rather than throwing,
        // so the handler below doesn't see it.
        FAIL() << "accepted";
    } catch (const picture::SourceError& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Sources,
    testing::Values(
        SourceCase{"colour defined twice", "7 1 2 3\n", "", "", "palette.txt:2: colour 7 is already defined on line 1"},
        SourceCase{"colour left out", "!0-254 ramp 0 0 0 9 9 9\n", "", "", "palette.txt: colour 255 is not defined"},
        SourceCase{"component out of range", "!0-254 ramp 0 0 0 9 9 9\n255 256 0 0\n", "", "",
                   "palette.txt:2: '256' is not a number"},
        SourceCase{"character not in the legend", "", "decal x\n.q\n", "",
                   "sprites.txt:85: character 'q' is not in the legend"},
        SourceCase{"ragged art", "", "decal x\n..\n...\n", "", "sprites.txt:86: a line of 'x' is 3 characters wide"},
        SourceCase{"a ninth sprite", "", "sprite extra\n........\n", "", "9 sprites, the strip takes 8"},
        SourceCase{"a rule that paints a cell centre", "", "", "colour w 60\nfill w\n",
                   "background.txt:2: this rule puts colour 60 at the centre of the cell at column 8, row 0"},
        SourceCase{"a decal larger than a cell", "", "", "colour p 30\ndecal big\nppppppppp\n\nscatter big 1 1\n",
                   "background.txt:5: decal 'big' is larger than a cell"},
        SourceCase{"an unknown rule", "", "", "sparkle 3\n", "background.txt:1: unknown rule 'sparkle'"}),
    [](const testing::TestParamInfo<SourceCase>& info) {
        // Same naming rule as for any GoogleTest parameter: other characters become underscores,
        // and the results must stay distinct.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(Sources, SpritesMustComeInStripOrder)
{
    std::string s = plain_sprites("");
    // 14 is the length of "sprite segment". Only the name changes; the rows and the count of eight
    // sprites stay right, so the order is the one thing left to refuse.
    s.replace(s.find("sprite segment"), 14, "sprite slimy");
    try {
        picture::compose(picture::parse_palette(plain_palette(), "palette.txt"), picture::parse_art(s, "sprites.txt"),
                         picture::parse_art("", "background.txt"), std::vector<std::uint8_t>{});
        FAIL() << "accepted";
    } catch (const picture::SourceError& e) {
        EXPECT_NE(std::string(e.what()).find("sprite 1 of the strip is 'segment', not 'slimy'"), std::string::npos)
            << e.what();
    }
}

TEST(Sources, CentresStayFreeWhereRulesDecorate)
{
    // Loose tiles, grain, decals and shadows all around walls, yet every centre is 0.
    const std::string bg =
        "colour . clear\ncolour o 0\ncolour j 25\ncolour e 26\ncolour a 27\ncolour s 24\ncolour p 30\n"
        "decal blob\nppp\nppp\nppp\n\n"
        "fill o\nbevel e j 300 4\ngrain a 500 1\nscatter blob 200 2\nscatter blob 50 3 by-walls\nshadow s 3 3\n";
    std::vector<std::uint8_t> level;
    // 25 rows of 40 cells, each ended by CR and LF. With a wall wherever row + column divides by
    // 3, any three neighbouring cells in a line hold exactly one wall, so every open cell touches
    // one and the rules that work by walls have places to draw.
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 40; ++c)
            level.push_back((r + c) % 3 == 0 ? '1' : '.');
        level.insert(level.end(), {'\r', '\n'});
    }
    const auto image = picture::compose(picture::parse_palette(plain_palette(), "palette.txt"),
                                        picture::parse_art(plain_sprites(""), "sprites.txt"),
                                        picture::parse_art(bg, "background.txt"), level);
    int decorated = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // The centre is pixel (4, 4) of its 8 by 8 cell. The strip's cells are passed over,
            // since the plain sprites fill them with colours 1 and 48.
            if (x % 8 == 4 && y % 8 == 4 && !(y < 8 && x < 64)) {
                ASSERT_EQ(image.at(x, y), 0) << "centre of " << x / 8 << ", " << y / 8;
            }
            decorated += image.at(x, y) != 0;
        }
    // Keeps the centre check from passing on an empty picture. The fill lays colour 0, so other
    // colours come from the decorating rules, apart from the strip's 512 pixels.
    EXPECT_GT(decorated, 20000) << "the rules did draw";
}

TEST(Sources, EachDecalLiesWhollyInsideOneCell)
{
    // A wipe takes whole cells: no decal may be cut in two by a cell edge.
    const std::string bg =
        "colour . clear\ncolour o 0\ncolour p 30\n"
        "decal ring\nppp\np.p\nppp\n\n"
        "fill o\nscatter ring 300 5\n";
    const auto image = picture::compose(picture::parse_palette(plain_palette(), "palette.txt"),
                                        picture::parse_art(plain_sprites(""), "sprites.txt"),
                                        picture::parse_art(bg, "background.txt"), std::vector<std::uint8_t>{});
    int cells_with_a_ring = 0;
    // cx and cy are the pixel corners of each cell, so they step by 8.
    for (int cy = 0; cy < 200; cy += 8)
        for (int cx = 0; cx < 320; cx += 8) {
            // The ring has 8 painted pixels around a clear middle. One cut by a cell edge would
            // leave between 1 and 7 of them in a cell.
            int n = 0;
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i)
                    n += image.at(cx + i, cy + j) == 30;
            if (cy == 0 && cx < 64)
                continue;
            EXPECT_TRUE(n == 0 || n == 8) << "cell " << cx / 8 << ", " << cy / 8 << " holds " << n << " ring pixels";
            cells_with_a_ring += n == 8;
        }
    // Matches the first number of the scatter rule, out of the 992 cells outside the strip. Two
    // rings landing exactly on each other would pass the check inside the loop but leave this
    // count short.
    EXPECT_EQ(cells_with_a_ring, 300);
}

}  // namespace
