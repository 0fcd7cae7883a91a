#include "app/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace app {

namespace {

constexpr std::size_t max_file_bytes = 64 * 1024;  // a settings file is a few lines

}  // namespace

std::optional<std::filesystem::path> settings_file()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::filesystem::path(config) / "pengorm" / "pengorm.conf";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::filesystem::path(home) / ".config" / "pengorm" / "pengorm.conf";
    return std::nullopt;
}

Settings load_settings(const std::optional<std::filesystem::path>& file)
{
    if (!file)
        return {};
    const std::string name = file->string();
    auto cannot = [&](const std::string& why) {
        Settings s;
        s.complaints.push_back(name + ": " + why + "; playing with the DOS keys");
        return s;
    };
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};  // no file: everything as it always was
        return cannot(std::string("cannot be read: ") + std::strerror(errno));
    }
    struct stat st {};
    std::string text;
    const char* problem = nullptr;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "not a regular file";
    } else if (static_cast<std::size_t>(st.st_size) > max_file_bytes) {
        problem = "too large for a settings file";
    } else {
        text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);
    }
    ::close(fd);
    if (problem)
        return cannot(problem);
    return parse_settings(text, name);
}

}  // namespace app
