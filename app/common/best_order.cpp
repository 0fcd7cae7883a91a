/*
 * Ranks games by sorting their indices, leaving the caller's games where they are, and reads a
 * final score back from its printed line.
 */
#include "app/common/best_order.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace app {

std::vector<std::size_t> best_order(std::span<const Game> games)
{
    std::vector<std::size_t> order(games.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Scores 5, 9, 5 with `when` 0, 1, 2 give the order 1, 0, 2. Games equal in both keep their
    // input order, the sort being stable.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return games[a].score != games[b].score ? games[a].score > games[b].score : games[a].when < games[b].when;
    });
    if (order.size() > best_kept)
        order.resize(best_kept);
    return order;
}

std::optional<int> score_in(std::string_view score_line)
{
    constexpr std::string_view prefix = "Your Score: ";
    if (!score_line.starts_with(prefix))
        return std::nullopt;
    score_line.remove_prefix(prefix.size());
    // Either line ending may follow the number; anything else after it, even a space, gives
    // nothing.
    while (score_line.ends_with('\n') || score_line.ends_with('\r'))
        score_line.remove_suffix(1);
    int n = 0;
    auto [end, ec] = std::from_chars(score_line.data(), score_line.data() + score_line.size(), n);
    if (ec != std::errc() || end != score_line.data() + score_line.size() || n < 0)
        return std::nullopt;
    return n;
}

}  // namespace app
