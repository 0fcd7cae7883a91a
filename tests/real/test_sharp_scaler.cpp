// The CPU's sharp-then-smooth scaling and the default window size, without a display.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/sdl/sharp_scaler.h"
#include "machine/sdl/drawing_path.h"

namespace {

using machine::sdl::SharpScaler;

// The rows the scaler says to make, each run into its own place in target, as
// the window does into its texture; the runs made.
std::vector<std::pair<int, int>> scale(SharpScaler& scaler, const std::vector<std::uint32_t>& source,
                                       std::vector<std::uint32_t>& target, int pitch,
                                       const std::vector<bool>* changed = nullptr)
{
    // A null changed asks for every row.
    const auto runs = scaler.rows_to_make(changed);
    // The pitch counts pixels, not bytes, and scale is handed the address of the run's first row,
    // not the top of the target.
    for (const auto& [first, end] : runs)
        scaler.scale(source.data(), first, end, target.data() + static_cast<std::ptrdiff_t>(first) * pitch, pitch);
    return runs;
}

// How many target pixels each source pixel covers, a blended one shared by its weights.
std::vector<double> coverage(int source, int target)
{
    std::vector<double> out(static_cast<std::size_t>(source), 0.0);
    // A weight is the share, in 256ths, of the source pixel after index: 64 adds 0.75 to index and
    // 0.25 to the next. The test for zero also keeps the last source pixel from writing past the
    // end of out.
    for (const auto& t : SharpScaler::taps(source, target)) {
        out[static_cast<std::size_t>(t.index)] += 1.0 - t.weight / 256.0;
        if (t.weight)
            out[static_cast<std::size_t>(t.index) + 1] += t.weight / 256.0;
    }
    return out;
}

TEST(SharpScaler, AWholeMultipleIsAPlainCopyOfEvenBlocks)
{
    // With k = 3, target pixel 7 must come from source pixel 2 alone.
    for (int k : {1, 2, 3, 5}) {
        const auto taps = SharpScaler::taps(320, 320 * k);
        for (std::size_t x = 0; x < taps.size(); ++x) {
            ASSERT_EQ(taps[x].weight, 0u) << k << " at " << x;
            ASSERT_EQ(taps[x].index, static_cast<int>(x) / k) << k << " at " << x;
        }
    }
}

TEST(SharpScaler, AtAnOddSizeEdgesAreOnePixelAndEveryPixelKeepsItsSize)
{
    for (auto [source, target] : {std::pair{320, 1000}, {200, 750}, {320, 852}, {200, 639}, {720, 1000}}) {
        SCOPED_TRACE(testing::Message() << source << " to " << target);
        const auto taps = SharpScaler::taps(source, target);
        // Starting at -1 lets the edge after source pixel 0 count as the first.
        int blended = 0, last_edge = -1;
        for (std::size_t x = 1; x < taps.size(); ++x) {
            ASSERT_GE(taps[x].index, taps[x - 1].index);
            if (taps[x].weight) {  // the edge after source pixel index, softened in this one pixel alone
                // Strictly greater, so two blended target pixels can't share one edge.
                ASSERT_GT(taps[x].index, last_edge) << "an edge soft over two pixels at " << x;
                last_edge = taps[x].index;
                ++blended;
            }
        }
        EXPECT_GT(blended, source / 2);  // smoothed, not nearest-neighbour
        const auto sizes = coverage(source, target);
        // The first and last source pixels have a neighbour on one side only and are left out. For
        // 320 to 1000 the others must cover 3.125 target pixels, give or take 0.3.
        for (std::size_t i = 1; i + 1 < sizes.size(); ++i)
            ASSERT_NEAR(sizes[i], static_cast<double>(target) / source, 0.3) << "source pixel " << i;
    }
}

TEST(SharpScaler, ScalesRowsAndColumnsBlendingOnlyAtEdges)
{
    const std::vector<std::uint32_t> source = {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000};  // 2x2
    SharpScaler scaler;
    scaler.resize(2, 2, 3, 3);
    // The filler shows any write beyond the three columns. With this pitch, index 3 is the spare
    // pixel of row 0, and index 10 is row 2, column 2.
    std::vector<std::uint32_t> target(3 * 4, 0x12345678);  // a pitch of 4: the fourth column untouched
    scale(scaler, source, target, 4);
    EXPECT_EQ(target[0], 0xFF000000u);
    EXPECT_EQ(target[2], 0xFFFFFFFFu);
    EXPECT_EQ(target[3], 0x12345678u);
    EXPECT_EQ(target[1] & 0xFF000000u, 0xFF000000u);
    EXPECT_EQ(target[1] & 0xFF, (target[1] >> 8) & 0xFF);  // a grey between them
    EXPECT_GT(target[1] & 0xFF, 0u);
    EXPECT_LT(target[1] & 0xFF, 255u);
    EXPECT_EQ(target[10], 0xFF000000u);  // bottom right: the source's bottom right
}

// Each target pixel from the tables alone, one at a time.
std::uint32_t reference(const std::vector<std::uint32_t>& source, int sw, const SharpScaler::Tap& column,
                        const SharpScaler::Tap& row, int channel)
{
    // The shift binds tighter than the mask, so this takes one 8-bit channel.
    auto at = [&](int x, int y) {
        return static_cast<int>(source[static_cast<std::size_t>(y * sw + x)] >> channel & 255);
    };
    // Columns are blended first, then rows, each rounding down: 0 and 255 at weight 128 give 127.
    // A zero weight skips the neighbour, which may lie outside the source.
    auto across = [&](int y) {
        const int w = static_cast<int>(column.weight);
        return w ? (at(column.index, y) * (256 - w) + at(column.index + 1, y) * w) >> 8 : at(column.index, y);
    };
    const int w = static_cast<int>(row.weight);
    return static_cast<std::uint32_t>(w ? (across(row.index) * (256 - w) + across(row.index + 1) * w) >> 8
                                        : across(row.index));
}

TEST(SharpScaler, EveryTargetPixelIsWhatItsTablesSay)
{
    std::vector<std::uint32_t> source(40 * 25);
    std::uint32_t seed = 1;
    for (auto& p : source) {
        // A fixed seed gives the same picture on each run. Unsigned overflow wraps by definition,
        // and the low byte, the least random part of such a generator, is dropped.
        seed = seed * 1103515245u + 12345u;
        p = 0xFF000000u | (seed >> 8 & 0xFFFFFFu);
    }
    SharpScaler scaler;
    // One scaler goes through equal, larger, smaller and mixed sizes, growing and shrinking in
    // turn, so tables left over from an earlier resize would show.
    for (auto [w, h] : {std::pair{40, 25}, {80, 50}, {100, 75}, {33, 20}, {125, 94}, {17, 9}, {160, 61}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        scaler.resize(40, 25, w, h);
        std::vector<std::uint32_t> target(static_cast<std::size_t>(w * h));
        scale(scaler, source, target, w);
        const auto columns = SharpScaler::taps(40, w), rows = SharpScaler::taps(25, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int channel : {0, 8, 16}) {
                    const auto got = target[static_cast<std::size_t>(y * w + x)] >> channel & 255;
                    // One level of difference is allowed, since the reference rounds down twice
                    // and another way of rounding can land beside it.
                    ASSERT_NEAR(static_cast<int>(got),
                                static_cast<int>(reference(source, 40, columns[static_cast<std::size_t>(x)],
                                                           rows[static_cast<std::size_t>(y)], channel)),
                                1)
                        << x << "," << y;
                }
    }
}

TEST(SharpScaler, AChangeOfSomeRowsRemakesJustTheTargetRowsDrawnFromThem)
{
    std::vector<std::uint32_t> before(40 * 25), after;
    for (std::size_t i = 0; i < before.size(); ++i)
        before[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    after = before;
    std::vector<bool> changed(25, false);
    // The first row, the last row and two neighbours in the middle. Flipping all colour bits
    // changes every channel of every pixel in them, while alpha stays 0xFF.
    for (int row : {0, 7, 8, 24}) {
        changed[static_cast<std::size_t>(row)] = true;
        for (int x = 0; x < 40; ++x)
            after[static_cast<std::size_t>(row * 40 + x)] ^= 0x00FFFFFFu;
    }
    for (auto [w, h] : {std::pair{100, 75}, {80, 50}, {33, 20}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        SharpScaler scaler;
        scaler.resize(40, 25, w, h);
        std::vector<std::uint32_t> target(static_cast<std::size_t>(w * h)), whole = target;
        // Without a change list the whole height is one run, with its end exclusive. This also
        // fills target with the old picture, which the rows not remade must keep.
        EXPECT_EQ(scale(scaler, before, target, w), (std::vector{std::pair(0, h)}));
        const auto runs = scaler.rows_to_make(&changed);
        // Made rows are written whole, whatever they held: a locked texture's
        // rows need not keep what was drawn before.
        std::vector<bool> made(static_cast<std::size_t>(h), false);
        for (const auto& [first, end] : runs) {
            ASSERT_LT(first, end);
            // A pixel the scaler fails to write keeps this filler, whose alpha is not 0xFF, and so
            // differs from whole.
            std::fill(target.begin() + first * w, target.begin() + end * w, 0x12345678u);
            std::fill(made.begin() + first, made.begin() + end, true);
        }
        // Runs that merely touch fail too: they must be joined into one.
        for (std::size_t i = 1; i < runs.size(); ++i)
            ASSERT_GT(runs[i].first, runs[i - 1].second) << "runs in order, apart";
        EXPECT_EQ(scale(scaler, after, target, w, &changed), runs);
        scale(scaler, after, whole, w);
        // A row wrongly left out would still hold the old picture here, and one made badly would
        // differ as well.
        EXPECT_EQ(target, whole);
        const auto rows = SharpScaler::taps(25, h);
        for (std::size_t y = 0; y < rows.size(); ++y) {
            const auto i = static_cast<std::size_t>(rows[y].index);
            // A blended row depends on two source rows, a plain one on just its own. At 80x50,
            // where each source row doubles, the runs are 0 to 2, 14 to 18 and 48 to 50. Testing
            // the weight first keeps index + 1 inside the 25 flags.
            EXPECT_EQ(made[y], changed[i] || (rows[y].weight && changed[i + 1])) << "row " << y;
        }
        EXPECT_EQ(runs.front().first, 0);
        EXPECT_EQ(runs.back().second, h);  // rows 0 and 24: the first and last
        EXPECT_GE(runs.size(), 2u);        // and not the rows between 8 and 24
        // A list with nothing set means no work, unlike a null list, which means all rows.
        std::vector<bool> none(25, false);
        EXPECT_TRUE(scaler.rows_to_make(&none).empty());
    }
}

TEST(DefaultWindow, TheLargestWholeMultipleOf320x240InNineTenthsOfTheDesktop)
{
    struct Case {
        int desktop_w, desktop_h, w, h;
    };
    // For 1920x1080, nine tenths is 1728x972: five times the width would fit, but only four times
    // the height, giving 1280x960. At 300x200 not even one multiple fits, and 320x240 is still the
    // answer.
    for (const Case& c : {Case{1024, 768, 640, 480}, Case{1920, 1080, 1280, 960}, Case{2048, 1536, 1600, 1200},
                          Case{3840, 2160, 2560, 1920}, Case{800, 600, 640, 480}, Case{300, 200, 320, 240}}) {
        int w = 0, h = 0;
        machine::sdl::default_window_size(c.desktop_w, c.desktop_h, w, h);
        EXPECT_EQ(std::pair(w, h), std::pair(c.w, c.h)) << c.desktop_w << "x" << c.desktop_h;
    }
}

}  // namespace
