// Print: the picture shown saved as a PNG of 1600x1200, 4:3 with every pixel of
// mode 13h 5x6 (the text screen's 720x400 fitted to the same size), in the
// player's pictures directory, named by the date and time.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "machine/common/picture.h"

namespace app {

inline constexpr int shot_width = 1600, shot_height = 1200;

// The picture as shot_width x shot_height RGB pixels, row by row.
std::vector<std::uint8_t> shot_pixels(const machine::Picture& picture);

// RGB pixels as a PNG file's bytes (8-bit truecolour, zlib's deflate).
std::vector<std::uint8_t> encode_png(const std::vector<std::uint8_t>& rgb, int width, int height);

// XDG_PICTURES_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (else ~/.config's),
// else ~/Pictures; nothing without a HOME.
std::optional<std::filesystem::path> pictures_dir();

// Saves the picture in `dir` as pengorm-YYYY-MM-DD-HHMMSS.png, written whole or
// not at all. The line to print: where it went, or why it did not.
struct Saved {
    bool ok = false;
    std::string line;
};
Saved save_screenshot(const machine::Picture& picture, const std::optional<std::filesystem::path>& dir,
                      std::time_t when);

}  // namespace app
