// The ten best games a player finished, each with its date and its replay,
// kept in the scores directory (app/user_dirs.h): the table scores.txt and one
// replay file per game in it. Every file is written
// whole or not at all; nothing here may cost a game.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/best_order.h"

namespace app {

inline constexpr const char* scores_name = "scores.txt";

struct BestScore {
    int score = 0;
    std::string date;    // local time, "YYYY-MM-DD HH:MM:SS"
    std::string replay;  // the replay's file name, beside the table
    bool operator==(const BestScore&) const = default;
};

// The table's text, each line read for itself: the games that read, best
// first (a tie in the order of the file), and the lines that do not.
struct ReadScores {
    std::vector<BestScore> table;
    std::vector<std::string> damaged;
};
ReadScores parse_scores(std::string_view text);
std::string format_scores(const std::vector<BestScore>& table);

// A finished game kept if it is among the ten best: its replay written, then
// the table. Lines of the table that do not read are set aside in a file of
// their own, and the rest kept. What went wrong, one line each (for stderr,
// without the program's name).
std::vector<std::string> keep_score(const std::optional<std::filesystem::path>& dir,
                                    const std::vector<std::uint8_t>& replay_bytes, int score, std::time_t when);

// --scores: one line each on `out`, best first: rank, score, date, replay file
// (and a word where that file is gone). The exit status; a table that cannot be
// read, or lines of it that do not, one line on `err`.
int print_scores(const std::optional<std::filesystem::path>& dir, std::FILE* out, std::FILE* err);

}  // namespace app
