// The data lookup's POSIX half: what a file is, and where the executable is.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "app/data_dir.h"
#include "machine/common/data_file.h"

namespace app {

namespace {

std::string not_regular(mode_t mode) { return std::string("it is ") + machine::kind_of(mode) + ", not a regular file"; }

}  // namespace

std::optional<std::string> cannot_read(const std::filesystem::path& file)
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

std::vector<std::filesystem::path> data_dir_candidates()
{
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);  // empty when the current directory was deleted
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return data_dir_candidates(cwd, ec ? std::filesystem::path() : exe);
}

}  // namespace app
