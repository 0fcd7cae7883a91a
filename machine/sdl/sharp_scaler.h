// Sharp, then smooth, on the CPU: the picture as if drawn nearest-neighbour at
// the whole multiple at or above the target size and then fitted to it
// bilinearly. Every source pixel is drawn the same size, and an edge between
// two of them is never softer than one target pixel; at a whole multiple it is
// a plain copy. The renderers without a GPU use it, and it costs about what
// SDL's own stretch does: a row drawn once and copied where it repeats. Each
// target pixel comes straight from the source through a table for its column
// and one for its row, so nothing bigger than two target rows is kept.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace machine::sdl {

class SharpScaler {
public:
    // For a source_w x source_h picture drawn into target_w x target_h; the
    // tables are made again only when a size changes.
    void resize(int source_w, int source_h, int target_w, int target_h);

    // The target rows to make again, as runs of [first, end): those drawn from
    // a source row flagged in `changed` (a flag for each), or all without it.
    std::vector<std::pair<int, int>> rows_to_make(const std::vector<bool>* changed = nullptr) const;

    // Makes target rows first to end - 1, each whole, from ARGB source rows of
    // source_w; `target` is row first, the rows pitch pixels apart. Each source
    // row asked for is read before the next is asked for, so `source_row` may
    // make them all in one place.
    void scale(const std::function<const std::uint32_t*(int)>& source_row, int first, int end, std::uint32_t* target,
               int pitch);
    void scale(const std::uint32_t* source, int first, int end, std::uint32_t* target, int pitch)
    {
        scale([&](int row) { return source + static_cast<std::ptrdiff_t>(row) * source_w_; }, first, end, target,
              pitch);
    }

    // One output pixel's place on an axis: the source pixel, and the weight
    // (0..255, of 256) of the next one blended into it; 0 is a plain copy.
    struct Tap {
        int index = 0;
        unsigned weight = 0;
    };
    static std::vector<Tap> taps(int source, int target);

private:
    void scale_row(const std::uint32_t* source, std::uint32_t* target) const;

    int source_w_ = 0, source_h_ = 0, target_w_ = 0, target_h_ = 0;
    std::vector<Tap> columns_, rows_;
    std::vector<std::uint32_t> upper_, lower_;
};

}  // namespace machine::sdl
