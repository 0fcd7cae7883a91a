// Mode 03h's teletype and its 720x400 picture.
#include "machine/common/text_screen.h"

#include <algorithm>

#include "machine/common/font8x16.h"

namespace machine {

void TextScreen::clear()
{
    cells_.fill(Cell{});
    row_ = column_ = 0;
}

void TextScreen::write(std::string_view text)
{
    for (char c : text)
        put(static_cast<std::uint8_t>(c));
}

void TextScreen::put(std::uint8_t ch)
{
    switch (ch) {
    case '\r':
        column_ = 0;
        return;
    case '\n':
        column_ = 0;
        new_line();
        return;
    case '\b':
        column_ = std::max(column_ - 1, 0);
        return;
    case '\t':
        // The test follows the write, so a tab at column 8 still moves on to 16; from 79 the first
        // space wraps to column 0, which ends the loop.
        do
            put(' ');
        while (column_ % 8 != 0);
        return;
    case '\a':
        return;
    default:
        break;
    }
    // The teletype keeps the attribute already in the cell.
    cells_[static_cast<std::size_t>(row_ * columns + column_)].ch = ch;
    // Wrapping as soon as column 79 is filled keeps column_ within 0 to 79 and the cell index
    // above in range; filling the last cell of row 24 scrolls at once.
    if (++column_ == columns) {
        column_ = 0;
        new_line();
    }
}

void TextScreen::new_line()
{
    if (++row_ < rows)
        return;
    row_ = rows - 1;
    // The two ranges overlap, which a forward copy allows because its destination starts before
    // its source.
    std::copy(cells_.begin() + columns, cells_.end(), cells_.begin());
    std::fill(cells_.end() - columns, cells_.end(), Cell{});
}

void TextScreen::render(const Colours& colours, bool cursor_on, std::uint32_t* pixels, int pitch, int first,
                        int end) const
{
    std::array<std::uint32_t, 16> colour{};
    for (std::size_t i = 0; i < colour.size(); ++i)
        colour[i] = colours[text_attribute_palette[i]];

    // Rows are clamped to the screen, but the output offset counts from first as given: with first
    // = 5, row 5 lands at the top of pixels.
    for (int r = std::max(first, 0); r < std::min(end, static_cast<int>(rows)); ++r) {
        for (int c = 0; c < columns; ++c) {
            const Cell& cell = at(r, c);
            std::uint32_t fg = colour[cell.attr & 15];
            std::uint32_t bg = colour[(cell.attr >> 4) & 7];  // bit 7 is blink, not brightness
            const std::uint8_t* glyph = &font8x16[static_cast<std::size_t>(cell.ch) * cell_height];
            bool line_graphics = cell.ch >= 0xC0 && cell.ch <= 0xDF;  // these carry dot 8 into the 9th
            bool cursor_here = cursor_on && r == row_ && c == column_;
            for (int y = 0; y < cell_height; ++y) {
                unsigned bits = glyph[y];
                if (cursor_here && (y == 13 || y == 14))
                    bits = 0xFF;
                // Line graphics repeat their eighth dot so that horizontal lines join across
                // cells; a cursor row of 0xFF does likewise, making the underline 9 dots wide.
                unsigned ninth = (line_graphics || (cursor_here && bits == 0xFF)) ? (bits & 1) : 0;
                std::uint32_t* out =
                    pixels + static_cast<std::ptrdiff_t>(((r - first) * cell_height + y) * pitch + c * cell_width);
                for (int x = 0; x < 8; ++x)
                    out[x] = (bits & (0x80u >> x)) ? fg : bg;
                out[8] = ninth ? fg : bg;
            }
        }
    }
}

}  // namespace machine
