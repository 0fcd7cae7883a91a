// Replay files for the executable: read and checked before a game, and played
// through on the headless PC for --verify (written by app/saved_file.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "replay/session.h"

namespace app {

// Reads the replay in `file` into the session, a regular file only (a FIFO or a
// device could block or never end): why it cannot be, without the file's name.
std::optional<std::string> load_replay(replay::Session& session, const std::filesystem::path& file);

// The bytes of the replay file `file` as they stand, a regular file only, read
// to a byte past the largest replay (what to make of them is the reader's):
// why not, without the file's name.
std::optional<std::string> read_replay_bytes(const std::filesystem::path& file, std::vector<std::uint8_t>& bytes);

// --verify: the replay played on the headless PC, its data found as the game
// finds it (or embedded). status 0 when it ends as recorded; `printed` is what
// the game printed; `error` the one line for stderr otherwise.
struct Verdict {
    int status = 1;
    std::string printed;
    std::string error;  // "FILE: what differs"
};
Verdict verify(const std::filesystem::path& file, const std::vector<std::filesystem::path>& data_candidates);
// The same for a replay loaded into `session` (the board's server has its
// bytes): `error` is the line without a file's name.
Verdict verify(replay::Session& session, const std::vector<std::filesystem::path>& data_candidates);

}  // namespace app
