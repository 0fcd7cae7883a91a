// Print: the picture shown saved as a PNG (app/common/picture_png.h) in the
// player's pictures directory (app/user_dirs.h), named by the date and time.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "machine/common/picture.h"

namespace app {

// Saves the picture in `dir` as pengorm-YYYY-MM-DD-HHMMSS.png, written whole or
// not at all. The line to print: where it went, or why it did not.
struct Saved {
    bool ok = false;
    std::string line;
};
Saved save_screenshot(const machine::Picture& picture, const std::optional<std::filesystem::path>& dir,
                      std::time_t when);

}  // namespace app
