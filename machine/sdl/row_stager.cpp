// The staged picture's rows, marked and made for the CPU's scaler; the display thread's.
#include "machine/sdl/row_stager.h"

#include <algorithm>

#include "machine/common/changed_rows.h"
#include "machine/common/text_screen.h"

namespace machine::sdl {

void RowStager::stage(const Picture& picture)
{
    const int w = picture.width(), h = picture.height();
    if (w != width_ || h != height_) {
        width_ = w;
        height_ = h;
        // Graphics needs one pixel row, filled afresh on each call of row(); text needs a whole
        // row of cells, as it is rendered a band at a time.
        rows_.assign(static_cast<std::size_t>(w) * (picture.mode == mode_graphics ? 1 : TextScreen::cell_height), 0);
    }
    // This must come before staged_ is overwritten, or the picture would be compared with itself.
    mark_changed_rows(picture, staged_, changed_);
    staged_ = picture;
}

const std::uint32_t* RowStager::row(int y)
{
    if (staged_.mode == mode_graphics) {
        const std::uint8_t* in = &staged_.pixels[static_cast<std::size_t>(y) * 320];
        for (std::size_t x = 0; x < 320; ++x)
            rows_[x] = colours_[in[x]];
        return rows_.data();
    }
    const int band = y / TextScreen::cell_height;
    // The scaler asks for rows in order down the picture, so a band is rendered when its first row
    // is wanted and the others are read from rows_.
    if (band != band_) {
        staged_.text.render(colours_, staged_.cursor_on, rows_.data(), TextScreen::width, band, band + 1);
        band_ = band;
    }
    return &rows_[static_cast<std::size_t>(y % TextScreen::cell_height) * TextScreen::width];
}

std::vector<std::pair<int, int>> RowStager::scale_changed(int target_w, int target_h, const Lock& lock,
                                                          const std::function<void()>& unlock)
{
    if (std::find(changed_.begin(), changed_.end(), true) == changed_.end())
        return {};
    scaler_.resize(width_, height_, target_w, target_h);
    colours_ = colours_of(staged_.dac, argb8888);
    // The text or its colours may have changed since the last scaling, so a band left in rows_
    // must not be reused.
    band_ = -1;
    const auto source_row = [this](int y) { return row(y); };
    bool made = true;
    auto runs = scaler_.rows_to_make(&changed_);
    for (const auto& [first, end] : runs) {
        std::uint32_t* pixels = nullptr;
        int pitch = 0;
        if (!lock(first, end, pixels, pitch)) {
            made = false;
            continue;
        }
        scaler_.scale(source_row, first, end, pixels, pitch);
        unlock();
    }
    // A single run that would not lock flags all the rows again, even those just drawn; otherwise
    // every flag is cleared.
    changed_.assign(changed_.size(), !made);
    return runs;
}

}  // namespace machine::sdl
