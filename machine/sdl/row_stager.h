// The picture the CPU scales from, a row at a time: the last picture staged,
// which of its rows are yet to be scaled into the target, and each row made as
// pixels when it is asked for (the text screen a row of cells at a time). Both
// of the CPU's drawing paths scale through it. Display thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "machine/common/picture.h"
#include "machine/sdl/sharp_scaler.h"

namespace machine::sdl {

class RowStager {
public:
    // Keeps the picture, marking the rows that differ from the last one.
    void stage(const Picture& picture);

    bool empty() const { return width_ == 0; }

    // Every row to be scaled again: the target was made anew or cleared.
    void mark_all() { changed_.assign(changed_.size(), true); }

    // lock(first, end, pixels, pitch) gives target row `first` of a run and the
    // pitch in pixels, or false if it cannot; unlock() follows each run drawn.
    using Lock = std::function<bool(int first, int end, std::uint32_t*& pixels, int& pitch)>;

    // Scales the rows changed since the last scaling into a target_w x
    // target_h target, a run of rows at a time. The runs, as target rows; in
    // play a few cells' worth. A target that would not lock has them all again next time.
    std::vector<std::pair<int, int>> scale_changed(int target_w, int target_h, const Lock& lock,
                                                   const std::function<void()>& unlock);

private:
    const std::uint32_t* row(int y);  // good until the next is asked for

    Picture staged_;
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> rows_;
    int band_ = -1;
    Colours colours_{};
    std::vector<bool> changed_;
    SharpScaler scaler_;
};

}  // namespace machine::sdl
