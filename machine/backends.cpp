// The backend table: the SDL PC for playing, the headless PC for tests.
#include "machine/backends.h"

#include <algorithm>

#include "machine/headless.h"
#include "machine/sdl/sdl_pc.h"

namespace machine {

namespace {

// Pairs each machine's name with a function that builds it: a caller looks up a name or walks the
// table, then calls the row's create and owns the machine it returns. The table is constant and
// static, so a row's pointer stays valid.
std::unique_ptr<Pc> create_sdl(const BackendOptions& o)
{
    return std::make_unique<sdl::SdlPc>(sdl::SdlPc::Options{o.command_line, o.data_dir, true, o.frame_log});
}

std::unique_ptr<Pc> create_headless(const BackendOptions& o)
{
    auto pc = std::make_unique<HeadlessPc>();
    pc->set_logging(false);
    pc->use_directory(o.data_dir);
    return pc;
}

constexpr Backend table[] = {
    {"sdl", "a window with sound, the keyboard and the real clock", &create_sdl},
    {"headless", "virtual time, no window, no sound: a whole game at once", &create_headless},
};

}  // namespace

std::span<const Backend> backends() { return table; }

const Backend* find_backend(std::string_view name)
{
    // The string_view makes this a comparison of contents, exact and case-sensitive.
    auto it = std::find_if(std::begin(table), std::end(table), [&](const Backend& b) { return name == b.name; });
    return it == std::end(table) ? nullptr : &*it;
}

}  // namespace machine
