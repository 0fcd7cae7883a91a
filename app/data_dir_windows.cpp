// The data lookup's Windows half: what a file is, and where the executable is.
#include <windows.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "app/data_dir.h"
#include "machine/common/data_file.h"

namespace app {

// The kind is checked before opening, so a name that is no regular file is refused without being
// opened.
std::optional<std::string> cannot_read(const std::filesystem::path& file)
{
    struct _stat64 st {};
    if (::_wstat64(file.c_str(), &st) != 0)
        return errno == ENOENT ? std::string("no such file") : std::string(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return std::string("it is ") + machine::kind_of(st.st_mode) + ", not a regular file";
    std::FILE* in = _wfopen(file.c_str(), L"rb");
    if (!in)
        return std::string(std::strerror(errno));
    std::optional<std::string> why;
    unsigned char byte = 0;
    // An empty file also reads 0 bytes, but without ferror, so it passes; only a failed read is a
    // reason.
    if (std::fread(&byte, 1, 1, in) == 0 && std::ferror(in))
        why = std::strerror(errno);
    // Closed after errno has been turned into text, as closing may change it.
    std::fclose(in);
    return why;
}

std::vector<std::filesystem::path> data_dir_candidates()
{
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    std::wstring exe(MAX_PATH, L'\0');
    for (;;) {
        // A result equal to the buffer's size means the path was cut, so the buffer doubles, 260
        // to 520 and on, until the result is smaller. On 0 the path stays empty and only the
        // current directory is searched.
        const DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
        if (n == 0) {
            exe.clear();
            break;
        }
        if (n < exe.size()) {
            exe.resize(n);
            break;
        }
        exe.resize(exe.size() * 2);  // cut short: a longer path
    }
    return data_dir_candidates(ec ? std::filesystem::path() : cwd, std::filesystem::path(exe));
}

}  // namespace app
