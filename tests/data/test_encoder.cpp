// The picture tool's run-length encoder: the codes a standard encoder writes,
// and whole pictures that come back unchanged through the game's loader.
#include <gtest/gtest.h>

#include <random>

#include "graphics/pcx.h"
#include "machine/headless/headless.h"
#include "tools/pcx_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes repeat(std::size_t n, std::uint8_t value) { return Bytes(n, value); }

// The label serves twice, printed when a case fails and turned into the test's name at the end of
// the list, so each case needs its own.
struct LineCase {
    const char* what;
    Bytes line;
    Bytes codes;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.what; }

class EncodeLine : public testing::TestWithParam<LineCase> {};

TEST_P(EncodeLine, WritesTheStandardCodes) { EXPECT_EQ(picture::encode_line(GetParam().line), GetParam().codes); }

// A run of n equal bytes, n from 1 to 63, is written as 192 + n and then the value; a single byte
// below 192 stands bare. So 64 nines give 255, 9 for the first 63 and a bare 9, while 64 bytes of
// 200 need 193, 200 for the last, since a bare 200 would read as a run code.
INSTANTIATE_TEST_SUITE_P(
    Runs, EncodeLine,
    testing::Values(
        LineCase{"a lone low byte is itself", {7}, {7}},
        LineCase{"191 is the highest byte written bare", {191}, {191}},
        LineCase{"a lone 192 is a run of 1", {192}, {193, 192}},
        LineCase{"a lone 255 is a run of 1", {255}, {193, 255}},
        LineCase{"two equal bytes are a run", {5, 5}, {194, 5}},
        LineCase{"a run of 0 is a run like any other", repeat(10, 0), {202, 0}},
        LineCase{"63 is the longest run", repeat(63, 9), {255, 9}},
        LineCase{"64 equal bytes: a run of 63 and a lone byte", repeat(64, 9), {255, 9, 9}},
        LineCase{"64 bytes of 200: the lone rest is still a run", repeat(64, 200), {255, 200, 193, 200}},
        LineCase{"a line of 320 equal bytes", repeat(320, 3), {255, 3, 255, 3, 255, 3, 255, 3, 255, 3, 197, 3}},
        LineCase{"changes end runs", {1, 2, 2, 3, 250, 250, 1}, {1, 194, 2, 3, 194, 250, 1}},
        LineCase{"the empty line", {}, {}}),
    [](const testing::TestParamInfo<LineCase>& info) {
        // GoogleTest takes only letters, digits and underscores in a parameter name and refuses
        // duplicates, so two labels must not differ in punctuation alone.
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(PcxHeader, DescribesOnePlaneOf320x200At8Bits)
{
    const auto h = picture::header();
    // Low byte first. The addition binds before the shift and the shift before the or, so 319 is
    // 63 | 1 << 8.
    auto word = [&](std::size_t at) { return h[at] | h[at + 1] << 8; };
    EXPECT_EQ(h[0], 10);  // ZSoft
    EXPECT_EQ(h[1], 5);   // version
    EXPECT_EQ(h[2], 1);   // run-length
    EXPECT_EQ(h[3], 8);   // bits per pixel
    EXPECT_EQ(word(4), 0);
    EXPECT_EQ(word(6), 0);
    // The window's corners are inclusive, so 320 by 200 pixels end at 319 and 199.
    EXPECT_EQ(word(8), 319);
    EXPECT_EQ(word(10), 199);
    EXPECT_EQ(h[65], 1);  // planes
    EXPECT_EQ(word(66), 320);
}

picture::Image noisy_image(unsigned seed)
{
    picture::Image image;
    std::mt19937 random(seed);
    // The inner loop moves i on. A run is at least 1 long, so each turn makes progress, and runs
    // start anywhere in a line and may cross its end.
    for (std::size_t i = 0; i < image.pixels.size();) {
        // Runs of every length up to past 63, of every value, 12 and 192 to 255 included.
        std::size_t run = 1 + random() % 80;
        const auto value = static_cast<std::uint8_t>(random() % 256);
        for (; run > 0 && i < image.pixels.size(); --run)
            image.pixels[i++] = value;
    }
    for (std::size_t c = 0; c < image.palette.size(); ++c)
        image.palette[c] = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                            static_cast<std::uint8_t>(random())};
    return image;
}

TEST(PcxFile, ComesBackThroughTheGamesLoader)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        const picture::Image image = noisy_image(seed);
        machine::HeadlessPc pc;
        pc.set_logging(false);
        const auto file = picture::write_pcx(image);
        pc.add_file("p", file);
        machine::InputStream textfil;
        laddapcx(pc, textfil, "p");

        ASSERT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), pc.screen())) << "seed " << seed;
        for (int c = 0; c < 255; ++c) {
            const auto want = image.palette[static_cast<std::size_t>(c)];
            // The DAC holds six bits a component: 255 becomes 63 and 7 becomes 1. The random
            // palette uses full bytes, so the remainder has to be dropped here.
            EXPECT_EQ(pc.dac()[static_cast<std::size_t>(c)],
                      (machine::Rgb{static_cast<std::uint8_t>(want.r / 4), static_cast<std::uint8_t>(want.g / 4),
                                    static_cast<std::uint8_t>(want.b / 4)}))
                << "colour " << c << ", seed " << seed;
        }
        // The three bytes left unread are colour 255's red, green and blue.
        EXPECT_EQ(textfil.position(), file.size() - 3) << "the loader stops before colour 255";
    }
}

TEST(PcxFile, NoRunCrossesALineEnd)
{
    // Every pixel one colour: a line-blind encoder would run across the lines.
    picture::Image image;
    std::fill(image.pixels.begin(), image.pixels.end(), 77);
    const Bytes file = picture::write_pcx(image);
    // Five runs of 63 make 315 pixels and 197 is a run of the last 5.
    const Bytes one_line = {255, 77, 255, 77, 255, 77, 255, 77, 255, 77, 197, 77};
    // 128 + 2400 + 1 + 768 = 3297 bytes. Runs crossing the lines would need only 1016 pairs, 2032
    // bytes, for the 64,000 pixels. The size is asserted first so that the offsets below lie
    // inside the file.
    ASSERT_EQ(file.size(), 128 + 200 * one_line.size() + 1 + 768);
    for (std::size_t y = 0; y < 200; ++y)
        ASSERT_TRUE(
            std::equal(one_line.begin(), one_line.end(), file.begin() + static_cast<long>(128 + y * one_line.size())))
            << "line " << y;
    EXPECT_EQ(file[128 + 200 * one_line.size()], 12);
}

}  // namespace
