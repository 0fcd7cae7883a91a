// The 80x25 text screen of mode 03h: characters and attributes, the cursor, the
// BIOS teletype's handling of control codes, and the picture a VGA makes of it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "machine/common/palette.h"

namespace machine {

class TextScreen {
public:
    static constexpr int columns = 80, rows = 25;
    static constexpr int cell_width = 9, cell_height = 16;                           // 9-dot cells from the 8x16 font
    static constexpr int width = columns * cell_width, height = rows * cell_height;  // 720x400
    static constexpr std::uint8_t grey = 7;                                          // the attribute of ordinary text

    struct Cell {
        std::uint8_t ch = ' ';
        std::uint8_t attr = grey;
    };

    // As the mode set leaves it: blank in attribute 7, cursor at the top left.
    void clear();

    // Teletype output at the cursor: CR, LF (as CR LF, the C library's text mode),
    // BS, TAB to the next multiple of 8, BEL ignored; the screen scrolls at the bottom.
    void write(std::string_view text);

    const Cell& at(int row, int column) const { return cells_[static_cast<std::size_t>(row * columns + column)]; }
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }

    // Draws the screen into width x height pixels, `pitch` pixels a row: each
    // attribute colour goes through the attribute palette to the DAC's colour.
    // The cursor is an underline (rows 13-14 of its cell) in its cell's text colour.
    // Just the text rows first to end - 1, if asked, with `pixels` their top.
    void render(const Colours& colours, bool cursor_on, std::uint32_t* pixels, int pitch, int first = 0,
                int end = rows) const;

private:
    void put(std::uint8_t ch);
    void new_line();

    std::array<Cell, columns * rows> cells_{};
    int row_ = 0, column_ = 0;
};

}  // namespace machine
