// Binary input files: where the machine finds the game's data, and the stream
// the game reads them through one byte at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace machine {

using Bytes = std::span<const unsigned char>;

class Files {
public:
    // Called by InputStream::open: the whole file, or nothing if it cannot be
    // opened. The bytes stay valid as long as the machine does.
    virtual std::optional<Bytes> open_data_file(const char* name) = 0;

protected:
    ~Files() = default;
};

// The game's ifstream, opened for binary input: every byte arrives unchanged.
// Built unopened; an unopened or failed stream reads nothing.
class InputStream {
public:
    // Called once per stream by the loaders. A failed open leaves the stream failed.
    void open(Files& files, const char* name)
    {
        auto bytes = files.open_data_file(name);
        data_ = bytes ? *bytes : Bytes{};
        pos_ = 0;
        failed_ = !bytes;
    }

    // Stores the next byte. The first read past the end stores 255 and fails the
    // stream; a failed stream leaves c as it is and stays failed.
    InputStream& get(unsigned char& c)
    {
        if (failed_)
            return *this;
        if (pos_ >= data_.size()) {
            c = 255;
            failed_ = true;
            return *this;
        }
        c = data_[pos_++];
        return *this;
    }

    bool fail() const { return failed_; }
    explicit operator bool() const { return !failed_; }
    std::size_t position() const { return pos_; }

private:
    Bytes data_{};
    std::size_t pos_ = 0;
    bool failed_ = true;  // unopened
};

}  // namespace machine
