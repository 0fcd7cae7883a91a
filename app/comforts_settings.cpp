// The settings file: extra keys, the comforts' keys and the volume.
#include <cstdio>

#include "app/settings_part.h"
#include "app/settings.h"
#include "app/user_dirs.h"

namespace app {

// Loads the file anew on each call. add_settings prints the same complaints, so `complain` is
// false where both run, or each would show twice.
WorldSettings world_settings(bool complain)
{
    const auto file = settings_file();
    const Settings s = load_settings(file);
    if (complain)
        for (const std::string& line : s.complaints)
            std::fprintf(stderr, "pengorm: %s\n", line.c_str());
    return {s.board, s.player, file ? file->string() : ""};
}

// Extra keys are added to those already in `options`, while the comfort keys and the volume
// replace what was there.
void add_settings(machine::sdl::SdlPc::Options& options)
{
    const Settings s = load_settings(settings_file());
    for (const std::string& line : s.complaints)
        std::fprintf(stderr, "pengorm: %s\n", line.c_str());
    for (const Binding& b : s.keys)
        options.extra_keys.push_back({b.key, b.dos});
    options.comfort_keys = {s.screenshot, s.mute};
    options.volume = s.volume;
}

bool settings_built_in() { return true; }

}  // namespace app
