// A build without the board's client (the Windows zip): it says so.
#include "app/world.h"

namespace app {

const bool world_built = false;

namespace {

int left_out()
{
    std::fputs("pengorm: this build has no world board (the Windows zip leaves it out)\n", stderr);
    return 1;
}

}  // namespace

int send_to_world(const std::string&, const std::string&, const std::vector<std::uint8_t>&, const std::string&)
{
    return left_out();
}

int print_world(const std::string&, const std::string&, std::FILE*) { return left_out(); }

}  // namespace app
