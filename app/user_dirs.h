// Where the player's own files go, looked up in one place, a file per system
// (app/CMakeLists.txt picks it):
//   POSIX:   $XDG_CONFIG_HOME/pengorm/pengorm.conf, $XDG_DATA_HOME/pengorm/, and
//            XDG_PICTURES_DIR from user-dirs.dirs (by default under $HOME);
//   Windows: %APPDATA%\pengorm\ for the settings and the best scores, and the
//            user's Pictures folder (the known folders).
// Nothing where the system names no such place.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace app {

std::optional<std::filesystem::path> settings_file();
std::optional<std::filesystem::path> scores_dir();
std::optional<std::filesystem::path> pictures_dir();

// Why none of them can be found, for the one line that says so.
std::string no_user_dirs_why();

// This system's places as --help names them.
struct HelpPlaces {
    const char* settings;  // the settings file
    const char* scores;    // the best scores' folder
    const char* pictures;  // Print's folder
    const char* data;      // where the data is looked for after the current directory
    const char* more;      // where the rest is said
};
HelpPlaces help_places();

}  // namespace app
