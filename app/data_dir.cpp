// The data file lookup, and its messages.
#include "app/data_dir.h"

#include <system_error>

namespace app {

namespace {

bool holds_either(const std::filesystem::path& dir)
{
    std::error_code ec;
    // symlink_status does not follow links, so a dangling one counts as present and find_data_dir
    // reports it instead of passing on to the next directory.
    for (const char* name : data_files)
        if (std::filesystem::exists(std::filesystem::symlink_status(dir / name, ec)))
            return true;
    return false;
}

// `dir`, unless it is one of `dirs` already by another name (the current
// directory is often the executable's own).
void add_once(std::vector<std::filesystem::path>& dirs, const std::filesystem::path& dir)
{
    std::error_code ec;
    // Joining "" ends the path in a separator, so "data" and "data/" compare equal.
    const auto plain = [](const std::filesystem::path& p) { return (p / "").lexically_normal(); };
    // The text is compared first, which also works for directories that do not exist; equivalent
    // then catches links to the same place.
    for (const auto& d : dirs)
        if (plain(d) == plain(dir) || std::filesystem::equivalent(d, dir, ec))
            return;
    dirs.push_back(dir);
}

}  // namespace

DataDir find_data_dir(const std::vector<std::filesystem::path>& candidates)
{
    for (const auto& dir : candidates) {
        if (dir.empty() || !holds_either(dir))
            continue;
        // The first directory holding either file settles the search: if the other is missing
        // there, that is the error, and later candidates are not tried.
        for (const char* name : data_files)
            if (auto why = cannot_read(dir / name))
                return {{}, std::string("cannot read ") + name + " in " + dir.string() + ": " + *why};
        return {dir, {}};
    }
    std::string looked;
    for (const auto& dir : candidates)
        if (!dir.empty())
            looked += (looked.empty() ? "" : ", ") + dir.string();
    return {{}, std::string("cannot find ") + data_files[0] + " and " + data_files[1] + "; looked in " + looked};
}

Layout this_build() { return {PENGORM_BUILD_DIR, PENGORM_DATA_FROM_BINDIR}; }

// An empty `cwd` is left out, and without `exe` there is nothing more to derive. The order of the
// pushes is the order of the search.
std::vector<std::filesystem::path> data_dir_candidates(const std::filesystem::path& cwd,
                                                       const std::filesystem::path& exe, const Layout& layout)
{
    std::vector<std::filesystem::path> dirs;
    if (!cwd.empty())
        dirs.push_back(cwd);
    if (exe.empty())
        return dirs;
    const auto exe_dir = exe.parent_path();
    add_once(dirs, exe_dir);
    std::error_code ec;
    if (!layout.build_dir.empty() && std::filesystem::equivalent(exe_dir, layout.build_dir, ec))
        add_once(dirs, layout.build_dir / "data");  // only the build tree's own executable
    // Normalising takes out the "..": /usr/bin with ../share/x becomes /usr/share/x, which is also
    // how it reads in the "looked in" message.
    if (!layout.data_from_exe.empty())
        add_once(dirs, (exe_dir / layout.data_from_exe).lexically_normal());
    return dirs;
}

}  // namespace app
