// The picture's place and its sharp size, as pure functions of the sizes.
#include "machine/common/picture_fit.h"

#include <algorithm>

namespace machine {

Rect letterbox(int w, int h)
{
    Rect r{0, 0, w, h};
    // Compares w/h with 4/3 without dividing. For 1920x1080, 5760 exceeds 4320, so the width
    // shrinks to 1440 and x becomes 240.
    if (static_cast<long>(w) * 3 > static_cast<long>(h) * 4)
        r.w = h * 4 / 3;
    else
        r.h = w * 3 / 4;
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

int sharp_multiple(int source, int box, Sharp rule)
{
    if (source <= 0 || box <= 0)
        return 1;
    if (rule == Sharp::inside_from_2x && box >= 2 * source)
        return box / source;
    // Rounds up: 320 in a box of 1000 gives 4, where the inside rule gives 3.
    return std::max(1, (box + source - 1) / source);
}

Size sharp_size(int source_w, int source_h, int box_w, int box_h, Sharp rule)
{
    return {source_w * sharp_multiple(source_w, box_w, rule), source_h * sharp_multiple(source_h, box_h, rule)};
}

}  // namespace machine
