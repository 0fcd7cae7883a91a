#include "app/screenshot.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "app/common/picture_png.h"
#include "app/saved_file.h"

namespace app {

namespace {

// $HOME written as such in user-dirs.dirs, the one form the file uses.
std::optional<std::filesystem::path> from_user_dirs(const std::filesystem::path& file, const std::string& home)
{
    std::ifstream in(file);
    std::string line;
    std::optional<std::filesystem::path> found;
    while (std::getline(in, line)) {
        constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
        if (!line.starts_with(key) || !line.ends_with('"'))
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.starts_with("$HOME"))
            value = home + value.substr(5);
        if (value.starts_with("/"))
            found = value;  // the last one wins, as when the shell reads the file
    }
    return found;
}

}  // namespace

std::optional<std::filesystem::path> pictures_dir()
{
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return std::nullopt;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::filesystem::path config_dir = config && config[0] == '/' ? std::filesystem::path(config)
                                                                        : std::filesystem::path(home) / ".config";
    if (auto dir = from_user_dirs(config_dir / "user-dirs.dirs", home))
        return dir;
    return std::filesystem::path(home) / "Pictures";
}

Saved save_screenshot(const machine::Picture& picture, const std::optional<std::filesystem::path>& dir,
                      std::time_t when)
{
    if (!dir)
        return {false, "no picture saved: HOME names no directory"};
    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    if (ec)
        return {false, "no picture saved in " + dir->string() + ": " + ec.message()};
    const std::filesystem::path file = unused_path(*dir, "pengorm-" + local_stamp(when, "%Y-%m-%d-%H%M%S"), ".png");
    const std::vector<std::uint8_t> png = picture_png(picture);
    if (auto failed = write_atomically(file, png))
        return {false, "no picture saved: " + *failed};
    return {true, "picture saved: " + file.string()};
}

}  // namespace app
