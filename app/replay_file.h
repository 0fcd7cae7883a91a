// Replay files for the executable: read and checked before a game, written
// atomically after one, and played through on the headless PC for --verify.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "replay/session.h"

namespace app {

// Reads the replay in `file` into the session, a regular file only (a FIFO or a
// device could block or never end): why it cannot be, without the file's name.
std::optional<std::string> load_replay(replay::Session& session, const std::filesystem::path& file);

// Why `file` could not be written, or nothing: a file is made beside it and
// removed again before the game, so a recording is not lost to a directory it
// can never go to.
std::optional<std::string> cannot_write(const std::filesystem::path& file);

// Writes a temporary file beside `file`, then renames it over it: `file` is
// never left half written. Why it failed, or nothing.
std::optional<std::string> write_atomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

// `dir`/`base``suffix`, or with -2, -3, ... before the suffix where that is taken.
std::filesystem::path unused_path(const std::filesystem::path& dir, const std::string& base, const std::string& suffix);

// `when` in local time, by strftime's `format`.
std::string local_stamp(std::time_t when, const char* format);

// `when` broken down in local time (the host's part).
std::tm local_time(std::time_t when);

// --verify: the replay played on the headless PC, its data found as the game
// finds it (or embedded). status 0 when it ends as recorded; `printed` is what
// the game printed; `error` the one line for stderr otherwise.
struct Verdict {
    int status = 1;
    std::string printed;
    std::string error;  // "FILE: what differs"
};
Verdict verify(const std::filesystem::path& file, const std::vector<std::filesystem::path>& data_candidates);

}  // namespace app
