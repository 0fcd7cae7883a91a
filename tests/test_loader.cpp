// The picture loader on crafted files: its run-length rules, the marker search,
// the palette's division by 4, and files that end early.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.h"
#include "graphics/pcx.h"
#include "tools/pcx_writer.h"

namespace {

using machine::HeadlessPc;
using Bytes = std::vector<unsigned char>;

// Header, then the given codes, then the rest of the file.
Bytes file(const Bytes& codes, const Bytes& rest = {})
{
    const auto h = picture::header();
    Bytes out(h.size() + codes.size() + rest.size());  // copied, not inserted: GCC 12 sees a false overflow in insert
    auto at = std::copy(h.begin(), h.end(), out.begin());
    at = std::copy(codes.begin(), codes.end(), at);
    std::copy(rest.begin(), rest.end(), at);
    return out;
}

// Codes that fill offsets 0 .. n-1 with zeros in runs of 63.
Bytes zeros(int n)
{
    // A code byte of 192 + n starts a run of n, so 255 followed by 0 is 63 zeros. zeros(64000)
    // gives 1015 such pairs for 63,945 pixels, then 247 and 0 for the last 55.
    Bytes out;
    for (; n >= 63; n -= 63)
        out.insert(out.end(), {255, 0});
    // A remainder of 0 must add nothing: 192 is read as one pixel of colour 192, not as an empty
    // run, and would push the image one pixel too far.
    if (n > 0)
        out.insert(out.end(), {static_cast<unsigned char>(192 + n), 0});
    return out;
}

// The values are file bytes, before the loader divides them by 4.
Bytes palette(int entries, unsigned char r, unsigned char g, unsigned char b)
{
    Bytes out;
    for (int i = 0; i < entries; ++i)
        out.insert(out.end(), {r, g, b});
    return out;
}

void load(HeadlessPc& pc, const Bytes& bytes)
{
    pc.add_file("p", bytes);
    machine::InputStream textfil;
    laddapcx(pc, textfil, "p");
}

// The default palette set by the mode change is not logged under this kind; a load of a missing
// file leaves the list empty. What remains is one event for each complete entry the loader took
// from the file.
std::vector<HeadlessPc::Event> dac_writes(const HeadlessPc& pc) { return fixture::events(pc, HeadlessPc::Kind::dac); }

// Codes that decode to the given pixels, padded with zeros to the full 64,000.
Bytes image(const Bytes& codes, std::size_t pixels)
{
    // The second argument counts decoded pixels, not code bytes: {255, 9, 7} is three bytes but 64
    // pixels. With a wrong count the image would not end at 64,000, and the marker that follows
    // would be taken for a pixel or come too late.
    Bytes out = codes;
    Bytes pad = zeros(64000 - static_cast<int>(pixels));
    out.insert(out.end(), pad.begin(), pad.end());
    return out;
}

TEST(Loader, CodeBytesAsTheGameReadsThem)
{
    struct Case {
        const char* name;
        Bytes codes;
        Bytes pixels;
    };
    const Case cases[] = {
        {"192 is one pixel of 192", {192, 7}, {192, 7}},
        {"193 is a run of one", {193, 200, 7}, {200, 7}},
        {"255 is a run of 63",
         {255, 9, 7},
         [] {
             Bytes p(63, 9);
             p.push_back(7);
             return p;
         }()},
        {"a run's value may be 0 or a code", {194, 0, 194, 250, 7}, {0, 0, 250, 250, 7}},
        {"0 to 191 are pixels", {0, 12, 191}, {0, 12, 191}},
    };
    for (const auto& c : cases) {
        HeadlessPc pc;
        // The file ends right after its marker, so the load stops without a palette and the pixels
        // can be checked alone.
        load(pc, file(image(c.codes, c.pixels.size()), {12}));
        for (std::size_t i = 0; i < c.pixels.size(); ++i)
            EXPECT_EQ(pc.screen()[i], c.pixels[i]) << c.name << " at " << i;
        // The next pixel is the first of the zero padding; a run decoded one too long would show
        // here.
        EXPECT_EQ(pc.screen()[c.pixels.size()], 0) << c.name;
    }
}

TEST(Loader, ARunAcross64000EndsInTheHiddenBytesAndTheMarkerFollows)
{
    HeadlessPc pc;
    Bytes codes = zeros(63990);
    codes.insert(codes.end(), {192 + 20, 5});  // fills 63,990 .. 64,009
    // Had the decoder gone on, 1 would be a pixel; it is the marker search's first byte.
    load(pc, file(codes, Bytes{1, 12, 40, 80, 120}));
    EXPECT_EQ(pc.screen()[63989], 0);
    for (int o = 63990; o < 64010; ++o)
        EXPECT_EQ(pc.screen()[o], 5) << o;
    EXPECT_EQ(pc.screen()[64010], 0);
    // The search skips the 1, finds 12 and reads 40, 80, 120 as the first entry, so red is 40 / 4
    // = 10.
    auto writes = dac_writes(pc);
    ASSERT_EQ(writes.size(), 1u);  // the file ends after one entry
    EXPECT_EQ(writes[0].reg, 0);
    EXPECT_EQ(writes[0].red, 10);
}

// Here the last run ends on pixel 63,999, so the very next byte is the marker. The final 12 is the
// blue of entry 0 and becomes 3.
TEST(Loader, CodesEndingExactlyAt64000StopThere)
{
    HeadlessPc pc;
    load(pc, file(zeros(64000), Bytes{12, 4, 8, 12}));
    auto writes = dac_writes(pc);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ((std::array{writes[0].red, writes[0].green, writes[0].blue}), (std::array{1, 2, 3}));
}

TEST(Loader, FirstTwelveAfterTheImageIsTheMarker)
{
    HeadlessPc pc;
    // The search reads plain bytes, not codes. Taken as a code, 200 would be a run of 8 that
    // swallows the first 12; the second would then be the marker and leave too few bytes for an
    // entry.
    Bytes rest = {0, 200, 12, 12, 16, 20};  // the second 12 is already palette data
    load(pc, file(zeros(64000), rest));
    auto writes = dac_writes(pc);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ((std::array{writes[0].red, writes[0].green, writes[0].blue}), (std::array{3, 4, 5}));
}

TEST(Loader, PaletteIsDividedBy4AndRegister255IsNeverLoaded)
{
    HeadlessPc pc;
    Bytes pal;
    const unsigned char values[] = {255, 128, 7, 3, 0, 4};
    // All 256 entries are in the file, so register 255 stays unloaded by the loader's own limit
    // and not because the data ran out. Entry i starts at values[i % 6], which makes neighbouring
    // entries differ.
    for (int i = 0; i < 256; ++i)
        pal.insert(pal.end(), {values[i % 6], values[(i + 1) % 6], values[(i + 2) % 6]});
    load(pc, file(zeros(64000), [&] {
             Bytes r{12};
             r.insert(r.end(), pal.begin(), pal.end());
             return r;
         }()));
    auto writes = dac_writes(pc);
    ASSERT_EQ(writes.size(), 255u);
    for (int i = 0; i < 255; ++i) {
        EXPECT_EQ(writes[static_cast<std::size_t>(i)].reg, i);
        EXPECT_EQ(writes[static_cast<std::size_t>(i)].red, values[i % 6] / 4);
    }
    EXPECT_EQ(writes[0].red, 63);    // 255 / 4
    EXPECT_EQ(writes[0].green, 32);  // 128 / 4
    EXPECT_EQ(writes[0].blue, 1);    // 7 / 4
    EXPECT_EQ(writes[1].blue, 0);    // 3 / 4
    // Entry 255 in the file is 3, 0, 4, which would load as 0, 0, 1. Black is what the mode set
    // left there, so a blue of 1 would give the extra load away.
    EXPECT_EQ(pc.dac()[255], (machine::Rgb{0, 0, 0}));
}

TEST(Loader, HeaderIsSkippedUnread)
{
    HeadlessPc pc;
    Bytes f(128, 0xC5);  // runs, had it been read; nor does it say 320x200x8
    Bytes body = image({7}, 1);
    f.insert(f.end(), body.begin(), body.end());
    f.push_back(12);
    load(pc, f);
    // A 7 at the first pixel shows that decoding began exactly at byte 128. Header bytes read as
    // codes would have put 0xC5 here, as runs of five.
    EXPECT_EQ(pc.screen()[0], 7);
    EXPECT_EQ(pc.screen()[1], 0);
    EXPECT_EQ(pc.mode(), machine::mode_graphics);
}

// The mode is set whether or not the file opens, so a caller gets a cleared graphics screen even
// without a picture.
TEST(Loader, MissingFileStillSetsMode13hAndReturns)
{
    HeadlessPc pc;
    machine::InputStream textfil;
    laddapcx(pc, textfil, "absent");
    EXPECT_EQ(pc.mode(), machine::mode_graphics);
    EXPECT_TRUE(dac_writes(pc).empty());
}

TEST(Loader, ShortFilesStopAtTheirEnd)
{
    struct Case {
        const char* name;
        Bytes bytes;
        // Counts the pixels of colour 9, which the image cases use as their run value; registers
        // counts complete palette entries.
        int pixels_set;
        std::size_t registers;
    };
    Bytes half = zeros(30000);
    // Codes sit at even positions and run values at odd ones, so this recolours the runs without
    // changing their lengths.
    for (std::size_t i = 1; i < half.size(); i += 2)
        half[i] = 9;
    const Case cases[] = {
        {"ends in the header", Bytes(50, 0), 0, 0},
        {"ends in the image", file(half), 30000, 0},
        {"ends in a run's two bytes", file({193}), 0, 0},
        {"no marker after the image",
         [] {
             Bytes c;
             // 1015 runs of 63 and one of 55 fill the screen exactly. The 1, 2, 3 after them hold
             // no 12, so the search runs to the end of the file.
             for (int i = 0; i < 64000 / 63; ++i)
                 c.insert(c.end(), {255, 9});
             c.insert(c.end(), {192 + 64000 % 63, 9, 1, 2, 3});
             return file(c);
         }(),
         64000, 0},
        {"ends in the palette",
         file(zeros(64000),
              [] {
                  Bytes r{12};
                  Bytes p = palette(10, 40, 40, 40);
                  r.insert(r.end(), p.begin(), p.end());
                  // An eleventh entry with only its red byte. A register is written once all three
                  // bytes have arrived, so the count stays at 10.
                  r.push_back(40);
                  return r;
              }()),
         0, 10},
    };
    for (const auto& c : cases) {
        HeadlessPc pc;
        pc.frame_buffer()[0] = 1;
        load(pc, c.bytes);
        int set = 0;
        for (int o = 0; o < 64000; ++o)
            set += pc.screen()[o] == 9;
        EXPECT_EQ(set, c.pixels_set) << c.name;
        EXPECT_EQ(dac_writes(pc).size(), c.registers) << c.name;
        EXPECT_EQ(pc.mode(), machine::mode_graphics) << c.name;
    }
}

}  // namespace
