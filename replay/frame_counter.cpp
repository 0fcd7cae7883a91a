/*
 * Finds frame starts as clear-to-set changes of the retrace bit, restarting the keyboard call
 * count at 0.
 */
#include "replay/frame_counter.h"

#include "machine/retrace.h"

namespace replay {

bool FrameCounter::status(unsigned char value)
{
    const bool bit = value & machine::retrace_bit;
    const bool began = bit && !last_bit_;
    last_bit_ = bit;
    if (began) {
        ++frame_;
        ordinal_ = 0;
    }
    return began;
}

}  // namespace replay
