// Data files for the backends: a file on disk read through its descriptor, or
// bytes a test gave in memory.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <span>

#include "machine/files.h"

namespace machine {

// What a file that is no regular file is, for a message: "a directory", "a FIFO", ...
const char* kind_of(mode_t mode);

// Opens `path` for reading, or nullptr. The file is read as the stream asks for
// bytes, never whole; a read error ends it as the end of the file would.
std::unique_ptr<DataFile> open_file(const std::filesystem::path& path);

// Bytes that outlive the file: handed out in pieces.
class MemoryFile final : public DataFile {
public:
    explicit MemoryFile(std::span<const unsigned char> bytes) : bytes_(bytes) {}
    std::size_t read(unsigned char* buffer, std::size_t size) override;

private:
    std::span<const unsigned char> bytes_;
    std::size_t next_ = 0;
};

}  // namespace machine
