// Where the 4:3 picture sits in a host's room, and the sharp picture's size it
// is fitted from, for the desktop's rule and the page's.
#include <gtest/gtest.h>

#include <vector>

#include "machine/common/picture_fit.h"

namespace {

using machine::Sharp;

// The picture at 4:3 in any room: as wide or as tall as it, centred, the rest bars.
TEST(PictureFit, TheLetterboxIsTheLargestCentred4By3)
{
    struct Case {
        int w, h;
        machine::Rect want;
    };
    const Case cases[] = {
        {1280, 960, {0, 0, 1280, 960}},  {1920, 1080, {240, 0, 1440, 1080}}, {800, 1000, {0, 200, 800, 600}},
        {321, 240, {0, 0, 320, 240}},    {3, 2, {0, 0, 2, 2}},                {0, 0, {0, 0, 0, 0}},
        {1, 100, {0, 50, 1, 0}},         {500, 900, {0, 262, 500, 375}},      {390, 700, {0, 204, 390, 292}},
        {1000, 750, {0, 0, 1000, 750}},
    };
    for (const auto& c : cases) {
        const auto r = machine::letterbox(c.w, c.h);
        EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}), (std::vector<int>{c.want.x, c.want.y, c.want.w, c.want.h}))
            << c.w << "x" << c.h;
    }
}

// Each axis its own whole multiple: the smallest at or above the box on the
// desktop; on the page the same below 2x, and from 2x the largest inside it.
TEST(PictureFit, TheSharpPictureIsAWholeMultipleOnEachAxis)
{
    struct Case {
        int source_w, source_h, box_w, box_h;
        machine::Size at_or_above, inside_from_2x;
    };
    const Case cases[] = {
        {320, 200, 640, 480, {640, 600}, {640, 400}},       // rows at 2.4: the page drops to 2
        {320, 200, 600, 450, {640, 600}, {640, 400}},       // columns below 2x: both go up
        {320, 200, 1280, 960, {1280, 1000}, {1280, 800}},   // columns exact at 4x
        {320, 200, 320, 240, {320, 400}, {320, 400}},       // 1x and 1.2x: below 2x both go up
        {320, 200, 200, 150, {320, 200}, {320, 200}},       // smaller than the frame: the frame itself
        {320, 200, 639, 479, {640, 600}, {640, 400}},       // a pixel short of 2x columns
        {320, 200, 641, 481, {960, 600}, {640, 400}},       // a pixel past 2x columns
        {720, 400, 1024, 768, {1440, 800}, {1440, 800}},    // the text screen, both axes below 2x
        {720, 400, 1600, 1200, {2160, 1200}, {1440, 1200}}, // columns at 2.2x, rows exact at 3x
        {320, 200, 0, 0, {320, 200}, {320, 200}},           // a room shrunk to nothing
        {0, 0, 640, 480, {0, 0}, {0, 0}},                   // no frame yet
    };
    for (const auto& c : cases) {
        for (const auto& [rule, want] : {std::pair{Sharp::at_or_above, c.at_or_above},
                                         std::pair{Sharp::inside_from_2x, c.inside_from_2x}}) {
            const auto got = machine::sharp_size(c.source_w, c.source_h, c.box_w, c.box_h, rule);
            EXPECT_EQ((std::vector<int>{got.w, got.h}), (std::vector<int>{want.w, want.h}))
                << c.source_w << "x" << c.source_h << " in " << c.box_w << "x" << c.box_h << " rule "
                << static_cast<int>(rule);
        }
    }
}

}  // namespace
