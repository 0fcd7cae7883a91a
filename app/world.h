// The world board's client: a finished game sent to the board named by
// `board = URL` in the settings file, and the board of a level read back.
// Over HTTP with libcurl, bounded in time and in what it reads; where a build
// leaves it out (the Windows zip), each says so and does nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace app {

// Whether this build has the board's client.
extern const bool world_built;

// A replay sent to `board` under `player`: the rank the board gives it, one
// line on stdout, or why not, one line on stderr. A replay played on data the
// board has not got is sent again with the files of `data_dir` in it.
// Status 0 when the board took it, else 1.
int send_to_world(const std::string& board, const std::string& player, const std::vector<std::uint8_t>& replay,
                  const std::string& data_dir);

// The ten best games of `level` (replay::level_name) on `board`, one line each
// on `out`: rank, score, date (UTC), player. Why not on stderr; status 0 or 1.
int print_world(const std::string& board, const std::string& level, std::FILE* out);

}  // namespace app
