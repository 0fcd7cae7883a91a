// A build without inih (the Windows zip, unless inih's source is given): no settings file.
#include "app/settings_part.h"

namespace app {

void add_settings(machine::sdl::SdlPc::Options&) {}

bool settings_built_in() { return false; }

}  // namespace app
