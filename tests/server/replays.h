// Replays for the board's tests, made on the headless PC from fixed seeds: whole
// games the greedy player plays on the shipped data (or embedded), and each
// kind of replay the server must refuse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace replays {

using Bytes = std::vector<std::uint8_t>;

// A finished game of `seed` on the data in `data_dir`, steered by the greedy
// player until `turns` turns (then it goes straight on to its end); with
// `embed`, the data inside the replay.
Bytes game(const std::string& data_dir, std::uint32_t seed, long turns, bool embed = false);

// A finished game of `seed` on other data than the shipped: the picture from
// `data_dir` with its level's lines ended by LF alone (which the game reads as
// well), made in `scratch`; the data inside the replay when `embed`.
Bytes game_on_other_data(const std::string& data_dir, const std::string& scratch, std::uint32_t seed, bool embed);

// What the server must refuse, each made from a finished game.
Bytes score_changed(const Bytes& finished);   // the score line re-written, the checksum made anew
Bytes key_moved(const Bytes& finished);       // the first key one frame later
Bytes truncated(const Bytes& finished);       // its last bytes cut off
Bytes other_version(const Bytes& finished);   // the format version of a later pengorm
Bytes unfinished(const Bytes& finished);      // stopped before its end
Bytes other_data(const Bytes& finished);      // names a level the server has not got, without it

}  // namespace replays
