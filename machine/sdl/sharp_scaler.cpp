// Sharp-then-smooth scaling of ARGB pixels, one axis at a time through tables.
#include "machine/sdl/sharp_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "machine/common/picture_fit.h"

namespace machine::sdl {

namespace {

std::uint32_t blend(std::uint32_t a, std::uint32_t b, unsigned w)
{
    const unsigned v = 256 - w;
    // Red and blue are blended in one multiplication: the weights add up to 256, so each sum is at
    // most 255 * 256 and blue cannot carry into red. Green goes separately, because it lies
    // between them.
    const std::uint32_t rb = ((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8 & 0xFF00FFu;
    const std::uint32_t g = ((a & 0x00FF00u) * v + (b & 0x00FF00u) * w) >> 8 & 0x00FF00u;
    return 0xFF000000u | rb | g;
}

}  // namespace

// Output pixel x's centre in the upscaled picture (k source pixels to one) is
// what bilinear filtering samples; only where its two neighbours there belong
// to different source pixels is anything blended.
std::vector<SharpScaler::Tap> SharpScaler::taps(int source, int target)
{
    std::vector<Tap> out(static_cast<std::size_t>(std::max(target, 0)));
    if (source <= 0 || target <= 0)
        return out;
    const int k = sharp_multiple(source, target, Sharp::at_or_above);
    const int upscaled = k * source;
    for (int x = 0; x < target; ++x) {
        double c = (x + 0.5) * upscaled / target - 0.5;
        // With j and next both kept inside the upscaled picture, a tap has a weight only where
        // source pixel index + 1 exists. The code that reads that neighbour relies on this and
        // checks no bounds.
        c = std::clamp(c, 0.0, static_cast<double>(upscaled - 1));
        const int j = static_cast<int>(std::floor(c));
        const int next = std::min(j + 1, upscaled - 1);
        Tap& t = out[static_cast<std::size_t>(x)];
        t.index = j / k;
        // For 2 source pixels on 3 target ones, k is 2 and upscaled 4. Target pixel 1 has c = 1.5,
        // so j = 1 and next = 2 fall in source pixels 0 and 1, and the weight is 128. Pixels 0 and
        // 2 are plain copies.
        if (next / k != t.index) {
            const long w = std::lround((c - j) * 256);
            // A fraction that rounds up to 256 is all the next pixel, so it becomes a plain copy
            // of that one and weights stay within 0..255.
            if (w >= 256)
                t.index = next / k;
            else
                t.weight = static_cast<unsigned>(w);
        }
    }
    return out;
}

void SharpScaler::resize(int source_w, int source_h, int target_w, int target_h)
{
    if (source_w == source_w_ && source_h == source_h_ && target_w == target_w_ && target_h == target_h_)
        return;
    source_w_ = source_w;
    source_h_ = source_h;
    target_w_ = target_w;
    target_h_ = target_h;
    columns_ = taps(source_w, target_w);
    rows_ = taps(source_h, target_h);
    upper_.assign(static_cast<std::size_t>(std::max(target_w, 0)), 0);
    lower_.assign(upper_.size(), 0);
}

void SharpScaler::scale_row(const std::uint32_t* source, std::uint32_t* target) const
{
    for (const Tap& t : columns_)
        *target++ = t.weight ? blend(source[t.index], source[t.index + 1], t.weight) : source[t.index];
}

std::vector<std::pair<int, int>> SharpScaler::rows_to_make(const std::vector<bool>* changed) const
{
    std::vector<std::pair<int, int>> runs;
    for (std::size_t y = 0; y < rows_.size(); ++y) {
        const Tap& t = rows_[y];
        // A blended row depends on two source rows, a copied one only on its own. In the 2 to 3
        // example, a change in source row 1 alone gives the run [1, 3).
        if (changed && !(*changed)[static_cast<std::size_t>(t.index)] &&
            !(t.weight && (*changed)[static_cast<std::size_t>(t.index) + 1]))
            continue;
        const int row = static_cast<int>(y);
        if (!runs.empty() && runs.back().second == row)
            runs.back().second = row + 1;
        else
            runs.emplace_back(row, row + 1);
    }
    return runs;
}

void SharpScaler::scale(const std::function<const std::uint32_t*(int)>& source_row, int first, int end,
                        std::uint32_t* target, int pitch)
{
    const std::size_t row_bytes = columns_.size() * sizeof(std::uint32_t);
    // The latest source row scaled across, and where it is: a target row made
    // from it alone, or lower_. Rows run down the source in order, so each
    // source row is scaled across once.
    int scaled = -1;
    const std::uint32_t* scaled_at = nullptr;
    auto across = [&](int row, std::uint32_t* into) -> const std::uint32_t* {
        if (row == scaled) {
            // The row is already scaled but lies in another buffer, so copying it saves asking for
            // it and scaling it again.
            if (into != scaled_at)
                std::memcpy(into, scaled_at, row_bytes);
            return into;
        }
        scale_row(source_row(row), into);
        scaled = row;
        scaled_at = into;
        return into;
    };
    for (int y = std::max(first, 0); y < std::min(end, static_cast<int>(rows_.size())); ++y) {
        const Tap& t = rows_[static_cast<std::size_t>(y)];
        std::uint32_t* out = target + static_cast<std::ptrdiff_t>(y - first) * pitch;
        if (t.weight == 0) {
            across(t.index, out);
            // Later rows now copy from this target row, which leaves lower_ free to be
            // overwritten.
            scaled_at = out;
            continue;
        }
        // The upper row is used where it lies, unless that is lower_, which the next step fills
        // with the following source row; it is then copied to upper_ first.
        const std::uint32_t* upper =
            t.index == scaled && scaled_at != lower_.data() ? scaled_at : across(t.index, upper_.data());
        const std::uint32_t* lower = across(t.index + 1, lower_.data());
        for (std::size_t x = 0; x < columns_.size(); ++x)
            out[x] = blend(upper[x], lower[x], t.weight);
    }
}

}  // namespace machine::sdl
