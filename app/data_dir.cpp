// The data file lookup, and its messages.
#include "app/data_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>

namespace app {

namespace {

// Why the file cannot be read to its end, or nothing if it can.
std::optional<std::string> unreadable(const std::filesystem::path& file)
{
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return std::string("no such file");
    if (std::filesystem::is_directory(file, ec))
        return std::string("it is a directory");
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return std::string(std::strerror(errno));
    char buffer[4096];
    while (std::fread(buffer, 1, sizeof buffer, f) == sizeof buffer) {
    }
    bool failed = std::ferror(f) != 0;
    int error = errno;
    std::fclose(f);
    if (failed)
        return std::string(std::strerror(error));
    return std::nullopt;
}

bool holds_either(const std::filesystem::path& dir)
{
    std::error_code ec;
    for (const char* name : data_files)
        if (std::filesystem::exists(dir / name, ec))
            return true;
    return false;
}

}  // namespace

DataDir find_data_dir(const std::vector<std::filesystem::path>& candidates)
{
    for (const auto& dir : candidates) {
        if (dir.empty() || !holds_either(dir))
            continue;
        for (const char* name : data_files)
            if (auto why = unreadable(dir / name))
                return {{}, std::string("cannot read ") + name + " in " + dir.string() + ": " + *why};
        return {dir, {}};
    }
    std::string looked;
    for (const auto& dir : candidates)
        if (!dir.empty())
            looked += (looked.empty() ? "" : ", ") + dir.string();
    return {{}, std::string("cannot find ") + data_files[0] + " and " + data_files[1] + "; looked in " + looked};
}

std::vector<std::filesystem::path> data_dir_candidates()
{
    std::error_code ec;
    std::vector<std::filesystem::path> dirs;
    dirs.push_back(std::filesystem::current_path(ec));
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        dirs.push_back(exe.parent_path());
    dirs.emplace_back(SNAKE_BUILD_DATA_DIR);
    dirs.emplace_back(SNAKE_INSTALL_DATA_DIR);
    return dirs;
}

}  // namespace app
