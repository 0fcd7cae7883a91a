// A saved file on a POSIX system: a temporary file, synced, renamed over the old.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "app/saved_file.h"

namespace app {

namespace {

// mkstemp's template for a hidden file beside `file`.
std::string temporary_beside(const std::filesystem::path& file)
{
    std::string name = file.filename().string();  // appended, not "." + name: GCC 12 warns wrongly on that
    name.insert(0, 1, '.');
    name.append(".XXXXXX");
    return (file.parent_path() / name).string();
}

// What a newly created file gets: 0666 less the umask.
mode_t ordinary_mode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::optional<std::string> cannot_write(const std::filesystem::path& file)
{
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        return file.string() + " is a directory";
    // A file of our own where the replay will go, made and removed at once: a
    // directory that takes no file (/proc, read-only, full) fails here, not after the game.
    std::string temp = temporary_beside(file);
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return "cannot write beside " + file.string() + ": " + std::strerror(errno);
    const std::uint8_t probe = 0;
    const bool wrote = ::write(fd, &probe, 1) == 1 && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    if (!wrote)
        return "cannot write beside " + file.string() + ": " + std::strerror(error);
    return std::nullopt;
}

std::optional<std::string> write_atomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes)
{
    std::string temp = temporary_beside(file);
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return "cannot write beside " + file.string() + ": " + std::strerror(errno);
    auto fail = [&](const char* what) -> std::optional<std::string> {
        const std::string why = std::string(what) + " " + file.string() + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return why;
    };
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail("cannot write");
        done += static_cast<std::size_t>(n);
    }
    ::fchmod(fd, ordinary_mode());  // mkstemp's 0600 is for a secret, not a replay to share
    if (::fsync(fd) != 0)
        return fail("cannot write");
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        return "cannot write " + file.string() + ": " + std::strerror(errno);
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const std::string why = "cannot write " + file.string() + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return why;
    }
    return std::nullopt;
}

std::optional<std::string> read_small_file(const std::filesystem::path& file, std::size_t max_bytes, std::string& text)
{
    text.clear();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    text.resize(max_bytes + 1);
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            text.clear();
            return std::strerror(error);
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    return std::nullopt;
}

std::tm local_time(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

}  // namespace app
