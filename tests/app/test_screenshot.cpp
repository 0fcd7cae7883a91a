// Print's picture: 1600x1200, each pixel of mode 13h 5x6, in a PNG any reader takes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/screenshot.h"

namespace {

namespace fs = std::filesystem;

// Reads four bytes, highest first: 00 00 06 40 gives 1600. Widening before the shift matters,
// because a byte of 0x80 or more shifted by 24 would not fit a signed int. The caller sees to it
// that at + 3 is inside the vector.
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The PNG's RGB rows, read with zlib and each chunk's CRC checked; width and height out.
std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& png, std::uint32_t& w, std::uint32_t& h)
{
    EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));
    std::vector<std::uint8_t> idat;
    // A chunk is a length n, a four-letter type, n bytes of data and a CRC, so 12 + n bytes in
    // all. The walk starts after the 8-byte signature and stops when not even an empty chunk would
    // fit.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t n = be32(png, at);
        const std::string type(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8);
        // The CRC covers the type and the data but not the length, hence the start at at + 4 and
        // the n + 4 bytes.
        EXPECT_EQ(be32(png, at + 8 + n), crc32(0, png.data() + at + 4, n + 4)) << type;
        if (type == "IHDR") {
            w = be32(png, at + 8);
            h = be32(png, at + 12);
            EXPECT_EQ(png[at + 16], 8);  // bits
            EXPECT_EQ(png[at + 17], 2);  // RGB
        } else if (type == "IDAT") {
            // The IDAT chunks together hold one zlib stream, which may be cut anywhere, so they
            // are joined before anything is unpacked.
            idat.insert(idat.end(), png.begin() + static_cast<long>(at) + 8, png.begin() + static_cast<long>(at + 8 + n));
        }
        at += 12 + n;
    }
    // A row is one filter byte and three bytes a pixel: 1600 pixels make 4801 bytes, and 1200 such
    // rows 5,761,200.
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(w * 3 + 1) * h);
    // Goes in as the room in raw and comes back as the bytes written, so comparing it afterwards
    // catches a picture with rows missing.
    uLongf size = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &size, idat.data(), idat.size()), Z_OK);
    EXPECT_EQ(size, raw.size());
    std::vector<std::uint8_t> rgb;
    for (std::uint32_t y = 0; y < h; ++y) {
        // Rows are copied out without undoing any filter, so a filter other than 0 would make the
        // returned colours wrong.
        EXPECT_EQ(raw[y * (w * 3 + 1)], 0) << "filter of row " << y;
        auto row = raw.begin() + static_cast<long>(y * (w * 3 + 1) + 1);
        rgb.insert(rgb.end(), row, row + static_cast<long>(w * 3));
    }
    return rgb;
}

TEST(Screenshot, EverySourcePixelIsFiveByFiveSixOfItsColour)
{
    machine::Picture p;
    p.mode = machine::mode_graphics;
    // The components stay within the DAC's 0 to 63. Red and blue always add up to 63, an odd
    // number, so they are never equal and swapped channels cannot go unnoticed.
    for (int i = 0; i < 256; ++i)
        p.set_dac(i, i % 64, (i * 7) % 64, 63 - i % 64);
    // The cast wraps the sum at 256. Neighbours differ by 3 across and 5 down, which always lands
    // on another colour, so a picture shifted by one source pixel fails.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            p.pixels[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(x * 3 + y * 5);
    std::uint32_t w = 0, h = 0;
    const std::vector<std::uint8_t> rgb = decode(app::encode_png(app::shot_pixels(p), app::shot_width, app::shot_height), w, h);
    ASSERT_EQ(w, 1600u);
    ASSERT_EQ(h, 1200u);
    // Counted and checked once at the end; an expectation for each of the 1,920,000 pixels could
    // flood the log.
    int wrong = 0;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // Output pixel (7, 13) must come from source pixel (1, 2), which is index 641.
            const auto& c = p.dac[p.pixels[(y / 6) * 320 + x / 5]];
            const std::uint8_t* got = &rgb[(y * w + x) * 3];
            wrong += got[0] != machine::dac_to_8bit(c.r) || got[1] != machine::dac_to_8bit(c.g)
                     || got[2] != machine::dac_to_8bit(c.b);
        }
    EXPECT_EQ(wrong, 0);
}

// Gives each test a home directory of its own and points the environment there, so the user's real
// pictures and user-dirs.dirs stay out of it.
class PicturesDir : public testing::Test {
protected:
    void SetUp() override
    {
        // The process number keeps test programs running at the same time apart. "Pictures" is not
        // made here, so save_screenshot has to create it.
        home_ = fs::temp_directory_path() / ("pengorm-shot-" + std::to_string(::getpid()));
        fs::create_directories(home_ / ".config");
        // Stored as std::string copies before the setenv below, since changing the environment may
        // invalidate what getenv returned.
        for (const char* v : {"HOME", "XDG_CONFIG_HOME"})
            if (const char* old = std::getenv(v))
                kept_.emplace_back(v, old);
        ::setenv("HOME", home_.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override
    {
        ::unsetenv("HOME");
        // Both variables are unset by now, so one that was missing before the test stays missing.
        for (auto& [v, old] : kept_)
            ::setenv(v.c_str(), old.c_str(), 1);
        fs::remove_all(home_);
    }
    fs::path home_;
    std::vector<std::pair<std::string, std::string>> kept_;
};

TEST_F(PicturesDir, IsTheUserDirsOneElsePictures)
{
    EXPECT_EQ(app::pictures_dir(), home_ / "Pictures");
    // The temporary stream closes at the end of the statement, so the file is complete when
    // pictures_dir reads it. The new answer also shows that the earlier one was not cached.
    std::ofstream(home_ / ".config" / "user-dirs.dirs") << "# made by hand\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\n"
                                                           "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(app::pictures_dir(), home_ / "Bilder");
    std::ofstream(home_ / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"/srv/shots\"\n";
    EXPECT_EQ(app::pictures_dir(), fs::path("/srv/shots"));
}

TEST_F(PicturesDir, SavesAWholeFileNamedByTheTime)
{
    machine::Picture p;  // the text screen: fitted to the same size
    const std::time_t when = 1'800'000'000;
    const app::Saved first = app::save_screenshot(p, home_ / "Pictures", when);
    // The same second again: the two names must differ, or the count of files below would be 1.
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
    // A directory is listed in no fixed order, so both lists are sorted before they are compared.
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

    // Here the target directory is really a regular file, so nothing can be created in it. The
    // failure has to come back as a line in Saved, not as an exception.
    fs::create_directories(home_ / "file");
    std::ofstream(home_ / "file" / "x") << "";
    const app::Saved refused = app::save_screenshot(p, home_ / "file" / "x", when);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.line.starts_with("no picture saved in ")) << refused.line;
}

}  // namespace
