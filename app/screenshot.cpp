/*
 * Makes the directory if need be, picks a free name, encodes the picture and writes it, and turns
 * the first failure into the line to print.
 */
#include "app/screenshot.h"

#include <string>
#include <system_error>

#include "app/common/picture_png.h"
#include "app/saved_file.h"
#include "app/user_dirs.h"

namespace app {

Saved save_screenshot(const machine::Picture& picture, const std::optional<std::filesystem::path>& dir,
                      std::time_t when)
{
    if (!dir)
        return {false, "no picture saved: " + no_user_dirs_why()};
    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    // A directory that is already there is no error.
    if (ec)
        return {false, "no picture saved in " + dir->string() + ": " + ec.message()};
    // A second picture within the same second gets "-2" before ".png".
    const std::filesystem::path file = unused_path(*dir, "pengorm-" + local_stamp(when, "%Y-%m-%d-%H%M%S"), ".png");
    const std::vector<std::uint8_t> png = picture_png(picture);
    if (auto failed = write_atomically(file, png))
        return {false, "no picture saved: " + *failed};
    return {true, "picture saved: " + file.string()};
}

}  // namespace app
