// The changed rows, found from the pictures' contents rather than their drawn pixels.
#include "machine/common/changed_rows.h"

#include <algorithm>
#include <cstring>

#include "machine/common/text_screen.h"

namespace machine {

// Turns the differences between two pictures into one flag per pixel row, which marked_span then
// narrows to a single range. A change that can touch everything marks all rows at once; otherwise
// graphics is compared row by row and text cell by cell, one differing cell marking its whole text
// row.
void mark_changed_rows(const Picture& now, const Picture& was, std::vector<bool>& changed)
{
    const auto h = static_cast<std::size_t>(now.height());
    if (changed.size() != h || now.width() != was.width() || now.height() != was.height() || now.dac != was.dac) {
        changed.assign(h, true);
        return;
    }
    if (now.mode == mode_graphics) {
        for (std::size_t y = 0; y < 200; ++y)
            if (std::memcmp(&now.pixels[y * 320], &was.pixels[y * 320], 320) != 0)
                changed[y] = true;
        return;
    }
    const TextScreen &cells = now.text, &before = was.text;
    auto mark = [&](int row) {
        std::fill_n(changed.begin() + row * TextScreen::cell_height, TextScreen::cell_height, true);
    };
    if (now.cursor_on != was.cursor_on || cells.cursor_row() != before.cursor_row() ||
        cells.cursor_column() != before.cursor_column()) {
        // The row the cursor left must be redrawn too, or its old image would stay.
        mark(cells.cursor_row());
        mark(before.cursor_row());
    }
    for (int row = 0; row < TextScreen::rows; ++row)
        for (int column = 0; column < TextScreen::columns; ++column)
            if (cells.at(row, column).ch != before.at(row, column).ch ||
                cells.at(row, column).attr != before.at(row, column).attr) {
                mark(row);
                break;
            }
}

std::pair<int, int> marked_span(const std::vector<bool>& changed)
{
    const auto first = std::find(changed.begin(), changed.end(), true);
    if (first == changed.end())
        return {0, 0};
    const auto last = std::find(changed.rbegin(), changed.rend(), true);
    // The distance from the last set flag to rend() is already the exclusive end: with rows 16 to
    // 31 set it is 32, giving {16, 32}.
    return {static_cast<int>(first - changed.begin()), static_cast<int>(changed.rend() - last)};
}

}  // namespace machine
