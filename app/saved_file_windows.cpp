// A saved file on Windows: a temporary file beside it, flushed to disk, then
// moved over the old one (MoveFileEx replaces it, where rename would refuse).
#include <windows.h>

#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "app/saved_file.h"

namespace app {

namespace {

// A hidden-by-name file beside `file`, this process's own.
std::filesystem::path temporary_beside(const std::filesystem::path& file)
{
    std::filesystem::path temp = file;
    temp += L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    return temp;
}

}  // namespace

std::optional<std::string> cannot_write(const std::filesystem::path& file)
{
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        return file.string() + " is a directory";
    // A file of our own where the replay will go, made and removed at once: a
    // directory that takes no file (missing, read-only, full) fails here, not after the game.
    const std::filesystem::path temp = temporary_beside(file);
    std::FILE* out = _wfopen(temp.c_str(), L"wbx");  // x: never one already there
    if (!out)
        return "cannot write beside " + file.string() + ": " + std::strerror(errno);
    const bool wrote = std::fputc(0, out) == 0 && std::fflush(out) == 0 && ::_commit(::_fileno(out)) == 0;
    const int error = errno;
    std::fclose(out);
    ::_wunlink(temp.c_str());
    if (!wrote)
        return "cannot write beside " + file.string() + ": " + std::strerror(error);
    return std::nullopt;
}

std::optional<std::string> write_atomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes)
{
    const std::filesystem::path temp = temporary_beside(file);
    std::FILE* out = _wfopen(temp.c_str(), L"wbx");  // x: never one already there
    if (!out)
        return "cannot write beside " + file.string() + ": " + std::strerror(errno);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0 &&
                         ::_commit(::_fileno(out)) == 0;
    const std::string why = "cannot write " + file.string() + ": " + std::strerror(errno);
    if (std::fclose(out) != 0 || !written) {
        ::_wunlink(temp.c_str());
        return why;
    }
    if (!MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::_wunlink(temp.c_str());
        return "cannot write " + file.string() + ": Windows error " + std::to_string(GetLastError());
    }
    return std::nullopt;
}

std::optional<std::string> read_small_file(const std::filesystem::path& file, std::size_t max_bytes, std::string& text)
{
    text.clear();
    std::FILE* in = _wfopen(file.c_str(), L"rb");
    if (!in)
        return std::strerror(errno);
    text.resize(max_bytes + 1);
    const std::size_t got = std::fread(text.data(), 1, text.size(), in);
    const bool failed = std::ferror(in) != 0;
    const int error = errno;
    std::fclose(in);
    if (failed) {
        text.clear();
        return std::strerror(error);
    }
    text.resize(got);
    return std::nullopt;
}

std::tm local_time(std::time_t when)
{
    std::tm local{};
    localtime_s(&local, &when);
    return local;
}

}  // namespace app
