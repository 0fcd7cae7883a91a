// A build without inih (-DPENGORM_SETTINGS=OFF): no settings file.
#include "app/settings_part.h"

namespace app {

void add_settings(machine::sdl::SdlPc::Options&) {}

bool settings_built_in() { return false; }

WorldSettings world_settings(bool) { return {}; }

}  // namespace app
