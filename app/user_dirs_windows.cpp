// The player's directories on Windows: the known folders, whatever the
// environment says (a Windows PC sets neither HOME nor XDG_*).
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "app/user_dirs.h"

namespace app {

namespace {

std::optional<std::filesystem::path> known_folder(const KNOWNFOLDERID& id)
{
    PWSTR path = nullptr;
    std::optional<std::filesystem::path> found;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path && path[0])
        found = std::filesystem::path(path);
    CoTaskMemFree(path);  // even when the call failed
    return found;
}

}  // namespace

std::optional<std::filesystem::path> settings_file()
{
    if (auto appdata = known_folder(FOLDERID_RoamingAppData))
        return *appdata / "pengorm" / "pengorm.conf";
    return std::nullopt;
}

std::optional<std::filesystem::path> scores_dir()
{
    if (auto appdata = known_folder(FOLDERID_RoamingAppData))
        return *appdata / "pengorm";
    return std::nullopt;
}

std::optional<std::filesystem::path> pictures_dir() { return known_folder(FOLDERID_Pictures); }

std::string no_user_dirs_why() { return "Windows names no application data folder"; }

HelpPlaces help_places()
{
    return {"%APPDATA%\\pengorm\\pengorm.conf", "%APPDATA%\\pengorm", "your Pictures folder",
            "the folder of pengorm.exe", "See README.txt beside pengorm.exe."};
}

}  // namespace app
