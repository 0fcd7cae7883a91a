// Which pixel rows of a shown picture differ from the picture shown before it,
// found from what the pictures hold (pixels, cells, the cursor and the DAC), so
// that a host redraws and sends only those. Any thread; no state of its own.
#pragma once

#include <utility>
#include <vector>

#include "machine/common/picture.h"

namespace machine {

// Marks in `changed` (a flag for each pixel row of `now`) the rows that differ
// from `was`. A flag list not of now's height, a change of size (and so of
// mode) or of the DAC marks every row; flags already set stay set.
void mark_changed_rows(const Picture& now, const Picture& was, std::vector<bool>& changed);

// The marked rows' span, [first, end): the first and one past the last; {0, 0} if none.
std::pair<int, int> marked_span(const std::vector<bool>& changed);

}  // namespace machine
