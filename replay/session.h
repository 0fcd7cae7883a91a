// One game with its replay, as both programs run it: a replay loaded and its
// data checked, then played; or a new game recorded on the data it is played
// on. Afterwards the replay made, and how the watched one held.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/files.h"
#include "machine/pc.h"
#include "replay/player.h"
#include "replay/replay.h"
#include "replay/replay_pc.h"

namespace replay {

// The board's name for the level played on the data files in `dir`: the
// SHA-256 of the picture and of the level, in lower-case hex, joined by '-';
// nothing if either cannot be read.
std::optional<std::string> level_name(const std::string& dir);

// A replay's bytes again with the data files of `dir` carried in it, for a
// board that has not got them: why not (not a replay, other data), or the bytes.
struct Embedded {
    std::vector<std::uint8_t> bytes;
    std::string error;  // when bytes is empty
};
Embedded with_data(std::span<const std::uint8_t> replay, const std::string& dir);

class Session {
public:
    // A replay to watch, from a stream or its bytes: why it cannot be read (in
    // --verify's words), or nothing.
    std::optional<std::string> load(machine::DataFile& in);
    std::optional<std::string> load(std::span<const std::uint8_t> bytes);

    // Why the loaded replay cannot play on the data files in `dir`, or nothing;
    // a replay's embedded files need no directory.
    std::optional<std::string> check_data(const std::string& dir) const;

    // The data files in `dir` as the replay a new game makes names them: their
    // SHA-256 and, with embed, their bytes. Why they cannot be, or nothing.
    std::optional<std::string> hash_data_files(const std::string& dir, bool embed);

    // Why the loaded replay is not worth offering to watch: it was stopped before its end.
    std::optional<std::string> check_finished() const;

    bool watching() const { return loaded_ || (pc_ && pc_->player()); }
    bool embedded() const { return loaded_ && loaded_->embedded(); }  // before start

    // The PC the game is to run on: `inner`, with the loaded replay played on it
    // (on_leave: how the player ends a game that leaves it), or recorded. Once.
    ReplayPc& start(machine::Pc& inner, Player::OnLeave on_leave = Player::OnLeave::stop);

    // After the game (or during it, at a halt): the replay it made, finished or
    // stopped where it stands, naming the data it was played on.
    std::vector<std::uint8_t> encode_replay(bool finished) const;
    std::string score_line() const;  // what the game printed, as the replay keeps it
    // After the game returned: what differs from the watched replay, or nothing.
    std::optional<std::string> verdict() const;

private:
    std::optional<Replay> loaded_;  // until start hands it to the player
    std::array<DataFileRecord, 2> data_{};
    std::optional<ReplayPc> pc_;
};

}  // namespace replay
