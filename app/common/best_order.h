// The best games' rule, one for the desktop's table and the page's list: the
// ten best kept, best first, a tie the older first; and the score a game ended
// with, from the line it printed.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace app {

inline constexpr std::size_t best_kept = 10;

struct Game {
    int score = 0;
    double when = 0;  // the older the smaller: a time, or the place in a table already in order
};

// The games kept, as indices into `games`: best first, a tie the older first, at most best_kept.
std::vector<std::size_t> best_order(std::span<const Game> games);

// The score in the line the game printed at its end ("Your Score: N").
std::optional<int> score_in(std::string_view score_line);

}  // namespace app
