// The player's directories on a POSIX system: the XDG base directories, each a
// `/`-rooted variable or its default under $HOME.
#include <cstdio>
#include <cstdlib>

#include "app/user_dirs.h"

namespace app {

namespace {

std::optional<std::filesystem::path> absolute_variable(const char* name)
{
    const char* value = std::getenv(name);
    if (value && value[0] == '/')
        return std::filesystem::path(value);
    return std::nullopt;
}

// $XDG_<kind>_HOME, else $HOME/`fallback`; nothing without either.
std::optional<std::filesystem::path> base_dir(const char* variable, const char* fallback)
{
    if (auto dir = absolute_variable(variable))
        return dir;
    if (auto home = absolute_variable("HOME"))
        return *home / fallback;
    return std::nullopt;
}

// $HOME written as such in user-dirs.dirs, the one form the file uses. Read a
// line at a time, the last one with or without its newline.
std::optional<std::filesystem::path> from_user_dirs(const std::filesystem::path& file, const std::string& home)
{
    std::FILE* in = std::fopen(file.c_str(), "re");
    if (!in)
        return std::nullopt;
    char* buffer = nullptr;
    std::size_t capacity = 0;
    std::optional<std::filesystem::path> found;
    for (ssize_t n; (n = ::getline(&buffer, &capacity, in)) > 0;) {
        std::string_view line(buffer, static_cast<std::size_t>(n));
        if (line.ends_with('\n'))
            line.remove_suffix(1);
        constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
        if (!line.starts_with(key) || !line.ends_with('"'))
            continue;
        std::string value(line.substr(key.size(), line.size() - key.size() - 1));
        if (value.starts_with("$HOME"))
            value = home + value.substr(5);
        if (value.starts_with("/"))
            found = value;  // the last one wins, as when the shell reads the file
    }
    std::free(buffer);
    std::fclose(in);
    return found;
}

}  // namespace

std::optional<std::filesystem::path> settings_file()
{
    if (auto config = base_dir("XDG_CONFIG_HOME", ".config"))
        return *config / "pengorm" / "pengorm.conf";
    return std::nullopt;
}

std::optional<std::filesystem::path> scores_dir()
{
    if (auto data = base_dir("XDG_DATA_HOME", ".local/share"))
        return *data / "pengorm";
    return std::nullopt;
}

std::optional<std::filesystem::path> pictures_dir()
{
    const auto home = absolute_variable("HOME");
    if (!home)
        return std::nullopt;
    if (auto config = base_dir("XDG_CONFIG_HOME", ".config"))
        if (auto dir = from_user_dirs(*config / "user-dirs.dirs", home->string()))
            return dir;
    return *home / "Pictures";
}

std::string no_user_dirs_why() { return "neither the XDG variables nor HOME name a directory"; }

HelpPlaces help_places()
{
    return {"$XDG_CONFIG_HOME/pengorm/pengorm.conf", "$XDG_DATA_HOME/pengorm", "XDG_PICTURES_DIR",
            "the installed data directory", "See pengorm(6)."};
}

}  // namespace app
