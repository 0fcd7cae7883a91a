// Saved files' names: free ones, and the time stamp.
#include "app/saved_file.h"

namespace app {

std::filesystem::path unused_path(const std::filesystem::path& dir, const std::string& base, const std::string& suffix)
{
    std::error_code ec;
    std::filesystem::path p = dir / (base + suffix);
    // symlink_status does not follow links, so a dangling link counts as taken too.
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(p, ec)); ++n)
        p = dir / (base + "-" + std::to_string(n) + suffix);
    return p;
}

std::string local_stamp(std::time_t when, const char* format)
{
    const std::tm local = local_time(when);
    // The formatted text must fit in 63 characters and the terminator; the screenshots' stamp
    // takes 17.
    char out[64];
    std::strftime(out, sizeof out, format, &local);
    return out;
}

}  // namespace app
