// The icon tool: its PNG encoder against the formats' published check values,
// and the icons it draws from the shipped sprites.
#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>
#include <random>
#include <string_view>

#include "tools/icon.h"
#include "tools/png_writer.h"
#include "tools/sources.h"

namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

TEST(Png, Crc32GivesTheCheckValues)
{
    EXPECT_EQ(picture::crc32(bytes_of("123456789")), 0xCBF43926u);
    EXPECT_EQ(picture::crc32(bytes_of("IEND")), 0xAE426082u);  // every PNG ends in these bytes
}

// What zlib itself reads back from a stream, or nullopt if it refuses it.
std::optional<std::vector<std::uint8_t>> inflated(const std::vector<std::uint8_t>& z, std::size_t size)
{
    std::vector<std::uint8_t> out(size + 1);
    uLongf n = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &n, z.data(), static_cast<uLong>(z.size())) != Z_OK)
        return std::nullopt;
    out.resize(n);
    return out;
}

TEST(Png, CompressedStreamsReadBackWhole)
{
    std::mt19937 random(7);
    std::vector<std::uint8_t> noise(5000), runs, far, rows;
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(random());
    for (int i = 0; i < 3000; ++i)  // runs of every length around the longest match, 258
        runs.insert(runs.end(), static_cast<std::size_t>(i % 300 + 1), static_cast<std::uint8_t>(i));
    far = noise;  // a repeat 40,000 bytes back, past deflate's window
    far.resize(40'000, 9);
    far.insert(far.end(), noise.begin(), noise.end());
    for (int y = 0; y < 256; ++y)  // an icon's rows: a filter byte, then pixels in runs of 16
        for (int x = 0; x <= 1024; ++x)
            rows.push_back(x == 0 ? 0 : static_cast<std::uint8_t>((x - 1) / 64 * 37 + y / 16));
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {{"empty", {}},    {"one byte", {42}},
                                                                                  {"noise", noise}, {"runs", runs},
                                                                                  {"far", far},     {"rows", rows}};
    for (const auto& [name, data] : cases) {
        SCOPED_TRACE(name);
        const auto z = picture::zlib_compressed(data);
        EXPECT_EQ((z[0] * 256 + z[1]) % 31, 0);
        EXPECT_EQ(inflated(z, data.size()), data);
    }
    EXPECT_LT(picture::zlib_compressed(rows).size(), rows.size() / 50);
}

TEST(Png, AFileIsSignatureHeaderDataAndEndEachChecked)
{
    const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 0, 0, 0};  // 2x1: red, then transparent
    const auto png = picture::write_png(2, 1, rgba);
    ASSERT_GT(png.size(), 8u + 25 + 12 + 12);
    EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    std::vector<std::string> kinds;
    for (std::size_t at = 8; at < png.size();) {
        const std::uint32_t n = be32(png, at);
        kinds.emplace_back(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           png.begin() + static_cast<std::ptrdiff_t>(at + 8));
        EXPECT_EQ(be32(png, at + 8 + n), picture::crc32(std::span(png).subspan(at + 4, n + 4))) << kinds.back();
        if (kinds.back() == "IHDR") {
            EXPECT_EQ(std::vector<std::uint8_t>(png.begin() + 16, png.begin() + 29),
                      (std::vector<std::uint8_t>{0, 0, 0, 2, 0, 0, 0, 1, 8, 6, 0, 0, 0}));
        }
        if (kinds.back() == "IDAT") {  // one row: filter None, then the pixels as given
            EXPECT_EQ(inflated(std::vector<std::uint8_t>(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                                         png.begin() + static_cast<std::ptrdiff_t>(at + 8 + n)),
                               9),
                      (std::vector<std::uint8_t>{0, 255, 0, 0, 255, 0, 0, 0, 0}));
        }
        at += 12 + n;
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    EXPECT_THROW(picture::write_png(3, 1, rgba), std::invalid_argument);
}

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
                const int index = art.rows[static_cast<std::size_t>(y / scale)][static_cast<std::size_t>(x / scale)];
                const std::uint8_t* p =
                    &icon[static_cast<std::size_t>(((cy * 8 * scale + y) * size + cx * 8 * scale + x) * 4)];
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
        ASSERT_EQ(icon.size(), static_cast<std::size_t>(size * size * 4));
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
    for (int size : {0, 20, 40, -16})
        EXPECT_THROW(picture::draw_icon(palette, sprites, size), std::invalid_argument) << size;
}

}  // namespace
