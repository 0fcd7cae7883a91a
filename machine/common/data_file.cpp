// Data files read from memory; from disk in data_file_posix.cpp or data_file_windows.cpp.
#include "machine/common/data_file.h"

#include <algorithm>
#include <cstring>

namespace machine {

std::size_t MemoryFile::read(unsigned char* buffer, std::size_t size)
{
    std::size_t n = std::min(size, bytes_.size() - next_);
    if (n > 0)
        std::memcpy(buffer, bytes_.data() + next_, n);
    next_ += n;
    return n;
}

}  // namespace machine
