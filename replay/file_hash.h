// The data files a replay names, hashed from disk: a new game's, and the check
// that a replay plays on the files at hand.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "replay/replay.h"

namespace replay {

// The SHA-256 of a file read whole as a stream, or nothing if it cannot be opened.
std::optional<Digest> file_sha256(const std::string& path);

// Why the replay cannot play on the data files in `dir`, or nothing; the
// replay's embedded files need no directory.
std::optional<std::string> data_mismatch(const Replay& r, const std::string& dir);

// The data files in `dir` as the replay a new game makes names them: their
// SHA-256 and, with embed, their bytes, into `data`. Why they cannot be, or nothing.
std::optional<std::string> hash_data_files(const std::string& dir, bool embed, std::array<DataFileRecord, 2>& data);

}  // namespace replay
