// Print: the picture as a PNG in the pictures directory.
#include <cstdio>
#include <ctime>

#include "app/comforts_parts.h"
#include "app/screenshot.h"

namespace app {

void add_print(machine::sdl::SdlPc::Options& options)
{
    options.on_print = [](const machine::Picture& picture) {
        const Saved saved = save_screenshot(picture, pictures_dir(), std::time(nullptr));
        std::FILE* to = saved.ok ? stdout : stderr;
        std::fprintf(to, "pengorm: %s\n", saved.line.c_str());
        std::fflush(to);
    };
}

}  // namespace app
