// Print's picture: 1600x1200, each pixel of mode 13h 5x6, in a PNG any reader takes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/common/picture_png.h"
#include "app/screenshot.h"
#include "tests/app/png_read.h"

namespace {

namespace fs = std::filesystem;

// The PNG's RGB pixels as stb_image reads them; width and height out.
std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& png, std::uint32_t& w, std::uint32_t& h)
{
    const auto image = testing_png::read_png(png, 3);
    EXPECT_TRUE(image) << "stb_image reads no PNG";
    // EXPECT_TRUE records the failure but does not return, so this guard keeps a null image from
    // being dereferenced. The caller's width and height then stay as they were, 0 in these tests,
    // and its size checks fail before any pixel is indexed.
    if (!image)
        return {};
    w = static_cast<std::uint32_t>(image->width);
    h = static_cast<std::uint32_t>(image->height);
    return image->pixels;
}

TEST(Screenshot, EverySourcePixelIsFiveByFiveSixOfItsColour)
{
    machine::Picture p;
    p.mode = machine::mode_graphics;
    // Each component stays within 0..63, the DAC's range. Blue falls as red rises, so swapped
    // channels show: entry 10 is red 10, green 6 (70 % 64), blue 53.
    for (int i = 0; i < 256; ++i)
        p.set_dac(i, i % 64, (i * 7) % 64, 63 - i % 64);
    // The cast wraps the index at 256. A step right adds 3 and a step down adds 5, so neighbouring
    // pixels differ in colour and a picture shifted by one pixel is caught.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            p.pixels[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(x * 3 + y * 5);
    std::uint32_t w = 0, h = 0;
    const std::vector<std::uint8_t> rgb = decode(app::picture_png(p), w, h);
    ASSERT_EQ(w, 1600u);
    ASSERT_EQ(h, 1200u);
    // Mismatches are counted and checked once, so a bad scale gives one failure instead of up to
    // 1,920,000.
    int wrong = 0;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // Integer division maps a block of 5x6 output pixels to one source pixel: output
            // (1599, 1199) comes from (319, 199), the last one.
            const auto& c = p.dac[p.pixels[(y / 6) * 320 + x / 5]];
            const std::uint8_t* got = &rgb[(y * w + x) * 3];
            wrong += got[0] != machine::dac_to_8bit(c.r) || got[1] != machine::dac_to_8bit(c.g)
                     || got[2] != machine::dac_to_8bit(c.b);
        }
    EXPECT_EQ(wrong, 0);
}

class PicturesDir : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes running at the same time out of each
        // other's directory.
        home_ = fs::temp_directory_path() / ("pengorm-shot-" + std::to_string(::getpid()));
        fs::create_directories(home_ / ".config");
        // Values are copied into strings before setenv and unsetenv, which may invalidate getenv's
        // pointers. A variable that was not set is not recorded.
        for (const char* v : {"HOME", "XDG_CONFIG_HOME"})
            if (const char* old = std::getenv(v))
                kept_.emplace_back(v, old);
        ::setenv("HOME", home_.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override
    {
        ::unsetenv("HOME");
        // Only variables that existed before are put back, so one that was unset at the start is
        // unset again afterwards.
        for (auto& [v, old] : kept_)
            ::setenv(v.c_str(), old.c_str(), 1);
        fs::remove_all(home_);
    }
    fs::path home_;
    std::vector<std::pair<std::string, std::string>> kept_;
};

TEST_F(PicturesDir, SavesAWholeFileNamedByTheTime)
{
    machine::Picture p;  // the text screen: fitted to the same size
    // Both saves get the same time, so the second must find a name of its own instead of
    // overwriting the first.
    const std::time_t when = 1'800'000'000;
    const app::Saved first = app::save_screenshot(p, home_ / "Pictures", when);
    const app::Saved second = app::save_screenshot(p, home_ / "Pictures", when);
    ASSERT_TRUE(first.ok) << first.line;
    ASSERT_TRUE(second.ok) << second.line;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(home_ / "Pictures"))
        files.push_back(e.path());
    ASSERT_EQ(files.size(), 2u);  // no temporary left beside them
    std::vector<std::string> lines;
    for (const fs::path& f : files)
        lines.push_back("picture saved: " + f.string());
    // Directory order is unspecified, so both lists are sorted before they are compared.
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> said{first.line, second.line};
    std::sort(said.begin(), said.end());
    EXPECT_EQ(said, lines);
    EXPECT_TRUE(files[0].filename().string().starts_with("pengorm-"));
    std::ifstream in(files[0], std::ios::binary);
    const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in), {}};
    std::uint32_t w = 0, h = 0;
    decode(png, w, h);
    EXPECT_EQ(w, 1600u);
    EXPECT_EQ(h, 1200u);

    // The target "x" is a regular file, so no picture can be stored beneath it and the save must
    // report failure.
    fs::create_directories(home_ / "file");
    std::ofstream(home_ / "file" / "x") << "";
    const app::Saved refused = app::save_screenshot(p, home_ / "file" / "x", when);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.line.starts_with("no picture saved in ")) << refused.line;
}

}  // namespace
