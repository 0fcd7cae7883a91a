// Writing a replay on Windows: a temporary file beside it, flushed to disk, then
// moved over the old one (MoveFileEx replaces it, where rename would refuse).
#include <windows.h>

#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/replay_file.h"

namespace app {

// Only looks and creates nothing.
std::optional<std::string> cannot_write(const std::filesystem::path& file)
{
    std::filesystem::path dir = file.parent_path();
    // A bare name such as "game.rep" has no parent path; it goes into the current directory.
    if (dir.empty())
        dir = ".";
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        return "cannot write in " + dir.string() + ": " + std::strerror(ENOENT);
    if (::_waccess(dir.c_str(), 2) != 0)  // 2: write
        return "cannot write in " + dir.string() + ": " + std::strerror(errno);
    if (std::filesystem::is_directory(file, ec))
        return file.string() + " is a directory";
    return std::nullopt;
}

std::optional<std::string> write_atomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes)
{
    std::filesystem::path temp = file;
    // For process 1234 "game.rep" becomes "game.rep.1234.tmp". It lies in the same directory, so
    // the move at the end stays on one volume.
    temp += L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    std::FILE* out = _wfopen(temp.c_str(), L"wbx");  // x: never one already there
    if (!out)
        return "cannot write beside " + file.string() + ": " + std::strerror(errno);
    // The order matters: fflush hands the C library's buffer to Windows, and only then can _commit
    // force it to disk.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0 &&
                         ::_commit(::_fileno(out)) == 0;
    const std::string why = "cannot write " + file.string() + ": " + std::strerror(errno);
    // fclose stands first so that it runs even after a failed write; Windows would not delete the
    // file while it is open here.
    if (std::fclose(out) != 0 || !written) {
        ::_wunlink(temp.c_str());
        return why;
    }
    // Until this move the old file is untouched.
    if (!MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::_wunlink(temp.c_str());
        return "cannot write " + file.string() + ": Windows error " + std::to_string(GetLastError());
    }
    return std::nullopt;
}

}  // namespace app
