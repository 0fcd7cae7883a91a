// The data file lookup, and its messages.
#include "app/data_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "machine/common/data_file.h"

namespace app {

namespace {

std::string not_regular(mode_t mode) { return std::string("it is ") + machine::kind_of(mode) + ", not a regular file"; }

bool holds_either(const std::filesystem::path& dir)
{
    std::error_code ec;
    for (const char* name : data_files)
        if (std::filesystem::exists(std::filesystem::symlink_status(dir / name, ec)))
            return true;
    return false;
}

}  // namespace

std::optional<std::string> refusal(const std::filesystem::path& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        const int error = errno;
        std::error_code ec;
        if (error == ENOENT && std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec)))
            return "it is a symbolic link to " + std::filesystem::read_symlink(file, ec).string() +
                   ", which does not exist";
        return error == ENOENT ? std::string("no such file") : std::string(std::strerror(error));
    }
    if (!S_ISREG(st.st_mode))
        return not_regular(st.st_mode);  // a device or a FIFO could block or never end
    // O_NONBLOCK: should the name have become a FIFO since the stat, the open does not wait for a writer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::string(std::strerror(errno));
    std::optional<std::string> why;
    if (::fstat(fd, &st) != 0)
        why = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        why = not_regular(st.st_mode);
    else {
        unsigned char byte = 0;
        if (::read(fd, &byte, 1) < 0)
            why = std::strerror(errno);
    }
    ::close(fd);
    return why;
}

DataDir find_data_dir(const std::vector<std::filesystem::path>& candidates)
{
    for (const auto& dir : candidates) {
        if (dir.empty() || !holds_either(dir))
            continue;
        for (const char* name : data_files)
            if (auto why = refusal(dir / name))
                return {{}, std::string("cannot read ") + name + " in " + dir.string() + ": " + *why};
        return {dir, {}};
    }
    std::string looked;
    for (const auto& dir : candidates)
        if (!dir.empty())
            looked += (looked.empty() ? "" : ", ") + dir.string();
    return {{}, std::string("cannot find ") + data_files[0] + " and " + data_files[1] + "; looked in " + looked};
}

Layout this_build() { return {PENGORM_BUILD_DIR, PENGORM_DATA_FROM_BINDIR}; }

std::vector<std::filesystem::path> data_dir_candidates(const std::filesystem::path& cwd,
                                                       const std::filesystem::path& exe, const Layout& layout)
{
    std::vector<std::filesystem::path> dirs;
    if (!cwd.empty())
        dirs.push_back(cwd);
    if (exe.empty())
        return dirs;
    const auto exe_dir = exe.parent_path();
    dirs.push_back(exe_dir);
    std::error_code ec;
    if (!layout.build_dir.empty() && std::filesystem::equivalent(exe_dir, layout.build_dir, ec))
        dirs.push_back(layout.build_dir / "data");  // only the build tree's own executable
    if (!layout.data_from_exe.empty())
        dirs.push_back((exe_dir / layout.data_from_exe).lexically_normal());
    return dirs;
}

std::vector<std::filesystem::path> data_dir_candidates()
{
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);  // empty when the current directory was deleted
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return data_dir_candidates(cwd, ec ? std::filesystem::path() : exe);
}

}  // namespace app
