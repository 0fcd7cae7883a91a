// Where the game's two data files are read from.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace app {

inline constexpr const char* data_files[] = {"tovkel01.dat", "tovkel02.dat"};

struct DataDir {
    std::filesystem::path dir;  // empty when error is set
    std::string error;          // names the file and the directory looked in
};

// The first of `candidates` that holds either file; both must then be readable
// there. Called before any window opens.
DataDir find_data_dir(const std::vector<std::filesystem::path>& candidates);

// The lookup order: the current directory, the executable's, then the build's
// and the installed data directories.
std::vector<std::filesystem::path> data_dir_candidates();

}  // namespace app
