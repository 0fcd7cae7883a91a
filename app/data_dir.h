// Where the game's two data files are read from, and the check that they can be.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "machine/files.h"

namespace app {

using machine::data_files;

struct DataDir {
    std::filesystem::path dir;  // empty when error is set
    std::string error;          // names the file and the directory looked in
};

// Why `file` cannot be a data file ("no such file", "it is a FIFO, not a
// regular file", ...), or nothing if it can. Opens it once and reads at most a
// byte; never opens a device, a FIFO or a socket, so it can neither block nor
// read for ever.
std::optional<std::string> cannot_read(const std::filesystem::path& file);

// The first of `candidates` that holds either file (any directory entry of that
// name, a dangling symlink too); both must then be readable there. Called
// before any window opens.
DataDir find_data_dir(const std::vector<std::filesystem::path>& candidates);

// Where this build looks besides the current and the executable's directory.
struct Layout {
    std::filesystem::path build_dir;      // the build tree's executable reads build_dir/data
    std::filesystem::path data_from_exe;  // the installed data, relative to the executable's directory
};
Layout this_build();

// The lookup order: the current directory (the DOS game's own rule), the
// executable's directory, the build tree's data when `exe` is the build tree's
// executable, then the installed data directory beside the executable's.
std::vector<std::filesystem::path> data_dir_candidates(const std::filesystem::path& cwd,
                                                       const std::filesystem::path& exe,
                                                       const Layout& layout = this_build());

// The same for this process.
std::vector<std::filesystem::path> data_dir_candidates();

}  // namespace app
