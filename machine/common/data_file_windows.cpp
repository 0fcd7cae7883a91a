// Data files read through the C library, in binary mode: a text-mode read
// would take CR LF for LF and stop at a 0x1A byte.
#include <sys/stat.h>

#include <cstdio>

#include "machine/common/data_file.h"

namespace machine {

namespace {

class DiskFile final : public DataFile {
public:
    explicit DiskFile(std::FILE* file) : file_(file) {}
    ~DiskFile() override { std::fclose(file_); }
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    std::size_t read(unsigned char* buffer, std::size_t size) override { return std::fread(buffer, 1, size, file_); }

private:
    std::FILE* file_;
};

}  // namespace

const char* kind_of(mode_t mode)
{
    return S_ISDIR(mode) ? "a directory" : S_ISCHR(mode) ? "a character device" : "a special file";
}

std::unique_ptr<DataFile> open_file(const std::filesystem::path& path)
{
    std::FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return nullptr;
    return std::make_unique<DiskFile>(file);
}

}  // namespace machine
