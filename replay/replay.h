// A replay: a game's inputs (the seed, and each keyboard answer by the frame it
// came in), the data files it was played on and how it ended, and the bounds
// every replay keeps. The codec (codec.h) keeps it in its file format
// (docs/replays.md), the recorder (recorder.h) makes it and the player
// (player.h) answers a game from it. The same code on every PC.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "replay/sha256.h"

namespace replay {

inline constexpr int format_version = 1;
inline constexpr std::size_t max_embedded_bytes = 1u << 20;  // each data file
inline constexpr std::size_t max_answer_bytes = 4u << 20;    // a recorder stops before its answers grow past this
inline constexpr std::size_t worst_answer_bytes = 12;        // what the recorder counts for each answer
inline constexpr std::size_t max_score_line = 255;
inline constexpr long max_frames = 1L << 24;  // 13 days of play
inline constexpr int max_ordinal = 1 << 16;   // keyboard calls in one frame
// The most answers a recorder writes: up to its cap at a frame's start, then
// that frame's calls.
inline constexpr std::size_t max_answers = max_answer_bytes / worst_answer_bytes + max_ordinal;
// The largest file a recorder can write (its answers, the embedded files and a
// head of at most a KiB), to the MiB: a reader reads no more.
inline constexpr std::size_t max_file_bytes =
    (((1024 + 2 * (8 + max_embedded_bytes) + max_answers * worst_answer_bytes) >> 20) + 1) << 20;

// One keyboard answer other than kbhit's 0, "no key waits".
struct Answer {
    enum class Call : std::uint8_t { kbhit, getch };
    long frame;   // retrace starts the game had seen when it asked
    int ordinal;  // the keyboard calls it had made since that retrace start
    Call call;
    int code;  // getch: 0..255; kbhit: -1
    bool operator==(const Answer&) const = default;
    bool at(long f, int o) const { return frame == f && ordinal == o; }
    // The order the game got them in: by frame, then by call within it.
    bool before(const Answer& b) const { return frame < b.frame || (frame == b.frame && ordinal < b.ordinal); }
};

struct DataFileRecord {
    Digest sha256{};
    std::optional<std::vector<std::uint8_t>> bytes;  // when embedded
    bool operator==(const DataFileRecord&) const = default;
};

struct Replay {
    bool finished = false;  // the game reached its end; else it was stopped at `frames`
    std::uint32_t seed = 0;
    long frames = 0;                       // retrace starts the game saw in all
    std::string score_line;                // what the game printed (empty when unfinished)
    std::array<DataFileRecord, 2> data{};  // machine::data_files: the picture, the level
    std::vector<Answer> answers;           // in the order the game got them
    bool operator==(const Replay&) const = default;
    bool embedded() const { return data[0].bytes && data[1].bytes; }
};

}  // namespace replay
