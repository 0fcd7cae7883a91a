// Data files read through a descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "machine/common/data_file.h"

namespace machine {

namespace {

// Reads a file through a bare descriptor: open_file gets it from the system, and the DiskFile it
// returns owns it and closes it when destroyed. Copying is barred because two owners would close
// the same descriptor twice.
class DiskFile final : public DataFile {
public:
    explicit DiskFile(int fd) : fd_(fd) {}
    ~DiskFile() override { ::close(fd_); }
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    std::size_t read(unsigned char* buffer, std::size_t size) override
    {
        for (;;) {
            ssize_t n = ::read(fd_, buffer, size);
            // A count below size is passed on as it is; 0 is the end of the file.
            if (n >= 0)
                return static_cast<std::size_t>(n);
            // A signal can interrupt the read before any byte arrives; that is no failure, so it
            // is tried again.
            if (errno != EINTR)
                return 0;
        }
    }

private:
    int fd_;
};

}  // namespace

const char* kind_of(mode_t mode)
{
    return S_ISDIR(mode)    ? "a directory"
           : S_ISCHR(mode)  ? "a character device"
           : S_ISBLK(mode)  ? "a block device"
           : S_ISFIFO(mode) ? "a FIFO"
           : S_ISSOCK(mode) ? "a socket"
                            : "a special file";
}

std::unique_ptr<DataFile> open_file(const std::filesystem::path& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<DiskFile>(fd);
}

}  // namespace machine
