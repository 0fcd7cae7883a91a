// A build without inih (the Windows zip, unless inih's source is given): no settings file.
#include "app/comforts_parts.h"

namespace app {

void add_settings(machine::sdl::SdlPc::Options&) {}

}  // namespace app
