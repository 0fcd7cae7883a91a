// On Windows SDL's sound and video are the system's own (WASAPI or DirectSound,
// and the Win32 window), which write nothing to standard error and nothing under
// the user's profile: nothing to quiet.
#include "machine/sdl/quiet_libraries.h"

namespace machine::sdl {

void quiet_alsa() {}

void quiet_wayland_where_absent() {}

void PulseRuntime::prepare() {}

void PulseRuntime::done() {}

}  // namespace machine::sdl
