// Binary input files: where the machine finds the game's data, and the stream
// the game reads them through one byte at a time.
#pragma once

#include <cstddef>
#include <memory>

namespace machine {

// The game's two data files, read from the directory it was started in. The
// page's loader and the site's build read these two lines as well.
inline constexpr const char* picture_file = "tovkel01.dat";
inline constexpr const char* level_file = "tovkel02.dat";
inline constexpr const char* data_files[2] = {picture_file, level_file};

// An open data file: its bytes in order, as the operating system hands them over.
class DataFile {
public:
    virtual ~DataFile() = default;

    // Called by InputStream whenever its buffer runs dry: up to `size` bytes into
    // `buffer`, and 0 once the file has ended (or can be read no further).
    virtual std::size_t read(unsigned char* buffer, std::size_t size) = 0;
};

class Files {
public:
    // Called by InputStream::open: the file opened for reading, or nullptr if it
    // cannot be opened.
    virtual std::unique_ptr<DataFile> open_data_file(const char* name) = 0;

protected:
    ~Files() = default;
};

// The game's ifstream, opened for binary input: every byte arrives unchanged,
// through a small buffer of the stream's own, so no file is ever held whole.
// Built unopened; an unopened or failed stream reads nothing.
class InputStream {
public:
    static constexpr std::size_t buffer_size = 4096;

    // Called once per stream by the loaders. A failed open leaves the stream failed.
    void open(Files& files, const char* name)
    {
        file_ = files.open_data_file(name);
        next_ = end_ = 0;
        read_ = 0;
        failed_ = !file_;
    }

    // Stores the next byte. The first read past the end stores 255 and fails the
    // stream; a failed stream leaves c as it is and stays failed.
    InputStream& get(unsigned char& c)
    {
        if (failed_)
            return *this;
        if (next_ == end_ && !refill()) {
            c = 255;
            failed_ = true;
            file_.reset();  // nothing more will be read: let the file go now
            return *this;
        }
        c = buffer_[next_++];
        ++read_;
        return *this;
    }

    explicit operator bool() const { return !failed_; }
    std::size_t position() const { return read_; }  // bytes delivered so far

private:
    bool refill()
    {
        next_ = 0;
        end_ = file_->read(buffer_, buffer_size);
        return end_ > 0;
    }

    std::unique_ptr<DataFile> file_;
    unsigned char buffer_[buffer_size]{};
    std::size_t next_ = 0, end_ = 0;
    std::size_t read_ = 0;
    bool failed_ = true;  // unopened
};

}  // namespace machine
