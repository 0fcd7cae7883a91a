// A build without zlib (the Windows zip): Print is a key like any other, which the game never reads.
#include "app/comforts_parts.h"

namespace app {

void add_print(machine::sdl::SdlPc::Options&) {}

}  // namespace app
