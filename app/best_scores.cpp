/*
 * Keeps a small score table as a text file, with one replay file beside it for each game listed.
 * Nothing stays in memory between calls: keep_score and print_scores both go through read_text and
 * parse_scores, which turn the file into a ranked table and a list of lines that do not read.
 * keep_score then ranks the new game with best_order and writes the replay, the table and the
 * removals in that order, so a failure part way leaves the old table on disk with its replays.
 */
#include "app/best_scores.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "app/saved_file.h"
#include "app/user_dirs.h"

namespace app {

namespace {

// parse_scores compares the first line with this whole text, so changing a character here makes
// the first line of every table already written count as damaged.
constexpr std::string_view header = "# pengorm's best scores: score, date, replay file (tab-separated), best first";
constexpr std::size_t max_table_bytes = 64 * 1024;

// The whole of `s` must be digits that fit an int: "120" gives 120, while "", "12x", "-3" and a
// number too large give nothing.
std::optional<int> number(std::string_view s)
{
    int n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || end != s.data() + s.size() || n < 0)
        return std::nullopt;
    return n;
}

// The name is joined to the scores directory, and keep_score may later remove the file it names,
// so a '/' or ".." that would lead elsewhere makes the line damaged.
bool plain_name(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
           && name.find('\0') == std::string_view::npos;
}

std::string lines_not_read(std::size_t n) { return std::to_string(n) + (n == 1 ? " line does not read" : " lines do not read"); }

enum class Read { ok, missing, unreadable };

// `why` is set only with Read::unreadable. Callers must keep that apart from Read::missing, which
// they treat as a table with no games.
Read read_text(const std::filesystem::path& file, std::string& text, std::string& why)
{
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    // A file that is not there may be reported with or without an error code, so both forms count
    // as missing; other errors do not.
    if (ec || !std::filesystem::exists(status)) {
        if (!ec || ec == std::errc::no_such_file_or_directory)
            return Read::missing;
        why = ec.message();
        return Read::unreadable;
    }
    if (!std::filesystem::is_regular_file(status)) {
        why = "not a regular file";
        return Read::unreadable;
    }
    if (auto failed = read_small_file(file, max_table_bytes, text)) {
        why = *failed;  // never taken for an empty table: the next game would write over the ten
        return Read::unreadable;
    }
    if (text.size() > max_table_bytes)
        text.clear();  // no table of ten is this long: damaged
    return Read::ok;
}

}  // namespace

namespace {

// With the score 1200, tab1 is 4 and a date of 19 characters puts tab2 at 24; the rest is the
// replay's name. The date is checked by its length alone, and a third tab refuses the line.
std::optional<BestScore> parse_line(std::string_view line)
{
    const std::size_t tab1 = line.find('\t');
    // Without a first tab, npos + 1 would wrap to 0 and search from the start again.
    const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos)
        return std::nullopt;
    const std::optional<int> score = number(line.substr(0, tab1));
    const std::string_view date = line.substr(tab1 + 1, tab2 - tab1 - 1);
    const std::string_view replay = line.substr(tab2 + 1);
    if (!score || date.size() != 19 || !plain_name(replay) || replay.find('\t') != std::string_view::npos)
        return std::nullopt;
    return BestScore{*score, std::string(date), std::string(replay)};
}

}  // namespace

ReadScores parse_scores(std::string_view text)
{
    ReadScores read;
    std::vector<Game> games;
    for (bool first = true; !text.empty(); first = false) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The header is skipped only as the first line; further down it has no tabs and counts as
        // damaged.
        if ((first && line == header) || line.empty())
            continue;
        const bool whole = end != std::string_view::npos;  // a line cut short is no game, whatever it reads as
        if (auto b = whole ? parse_line(line) : std::nullopt) {
            // The table's size before the push is this game's index, so games[i] and table[i] stay
            // the same game, and a tie goes to the earlier line.
            games.push_back({b->score, static_cast<double>(read.table.size())});
            read.table.push_back(std::move(*b));
        } else {
            read.damaged.emplace_back(line);
        }
    }
    std::vector<BestScore> ordered;
    // best_order gives each index at most once, so moving the entries out is sound. It also cuts
    // the table to best_kept.
    for (std::size_t i : best_order(games))
        ordered.push_back(std::move(read.table[i]));
    read.table = std::move(ordered);
    return read;
}

namespace {

std::optional<std::string> write_table(const std::filesystem::path& file, const std::vector<BestScore>& table)
{
    const std::string text = format_scores(table);
    return write_atomically(file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace

// The newline after the last entry matters: parse_scores takes a line without one as cut short.
std::string format_scores(const std::vector<BestScore>& table)
{
    std::string text(header);
    text += '\n';
    for (const BestScore& b : table)
        text += std::to_string(b.score) + '\t' + b.date + '\t' + b.replay + '\n';
    return text;
}

// An empty result means nothing went wrong, also when the score was too low to be kept.
std::vector<std::string> keep_score(const std::optional<std::filesystem::path>& dir,
                                    const std::vector<std::uint8_t>& replay_bytes, int score, std::time_t when)
{
    std::vector<std::string> said;
    if (!dir) {
        said.push_back("no best scores kept: " + no_user_dirs_why());
        return said;
    }
    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    if (ec) {
        said.push_back("no best scores kept in " + dir->string() + ": " + ec.message());
        return said;
    }
    const std::filesystem::path file = *dir / scores_name;
    std::string text, why;
    switch (read_text(file, text, why)) {
    case Read::unreadable:
        said.push_back("no best score kept: " + file.string() + ": " + why);
        return said;
    case Read::missing:
        // `text` is still empty here, so the first game meets an empty table and write_table
        // creates the file.
        break;
    case Read::ok:
        break;
    }
    ReadScores read = parse_scores(text);
    std::vector<BestScore> table = std::move(read.table);
    if (!read.damaged.empty()) {
        // Never deleted: the player may want them back, or to see what became of them.
        std::string lines;
        for (const std::string& line : read.damaged)
            lines += line + '\n';
        const std::filesystem::path aside =
            unused_path(*dir, std::string(scores_name) + ".damaged-" + local_stamp(when, "%Y%m%d-%H%M%S"), "");
        // The damaged lines must be on disk before the table is written again without them; if
        // they cannot be, the table is left as it is.
        if (auto failed = write_atomically(aside, {reinterpret_cast<const std::uint8_t*>(lines.data()), lines.size()})) {
            said.push_back(file.string() + ": " + lines_not_read(read.damaged.size()) + ", and cannot be set aside: " + *failed);
            return said;
        }
        said.push_back(file.string() + ": " + lines_not_read(read.damaged.size()) + ": set aside in " + aside.string() +
                       "; the rest kept");
    }
    // The table as it stands, in its order, and the new game the latest of all.
    std::vector<Game> games;
    for (std::size_t i = 0; i < table.size(); ++i)
        games.push_back({table[i].score, static_cast<double>(i)});
    // The new game has the largest `when`, so it loses a tie. In a full table ending 600, 500,
    // another 500 sorts eleventh and is cut, while 501 takes the tenth place.
    games.push_back({score, static_cast<double>(table.size())});
    const std::vector<std::size_t> order = best_order(games);
    const bool kept_here = std::find(order.begin(), order.end(), table.size()) != order.end();
    if (!kept_here) {
        if (!read.damaged.empty())  // the lines set aside leave the table, or each game would set them aside again
            if (auto failed = write_table(file, table))
                said.push_back("the best scores not mended: " + *failed);
        return said;
    }
    const std::filesystem::path replay = unused_path(*dir, local_stamp(when, "%Y%m%d-%H%M%S"), ".pgr");
    // Written before the table, so that no table on disk names a replay that could not be written.
    if (auto failed = write_atomically(replay, replay_bytes)) {
        said.push_back("no best score kept: " + *failed);
        return said;
    }
    // `order` already refers to the new game as index table.size(), so it must be appended here,
    // before the loops that use those indices. The date format gives the 19 characters parse_line
    // asks for.
    table.push_back({score, local_stamp(when, "%Y-%m-%d %H:%M:%S"), replay.filename().string()});
    std::vector<BestScore> kept;
    for (std::size_t i : order)
        kept.push_back(table[i]);
    // parse_scores returns ten games at most, so with the new one there are eleven at most and no
    // more than one is dropped.
    std::vector<BestScore> dropped;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (std::find(order.begin(), order.end(), i) == order.end())
            dropped.push_back(table[i]);
    table = std::move(kept);
    if (auto failed = write_table(file, table)) {
        // The old table still stands and does not list this replay, so the file would be left
        // behind with no line for it.
        std::filesystem::remove(replay, ec);
        said.push_back("no best score kept: " + *failed);
        return said;
    }
    // Only now does the table on disk no longer list these games; removed sooner, a failed
    // write_table would leave lines without their replays.
    for (const BestScore& d : dropped)
        std::filesystem::remove(*dir / d.replay, ec);  // a game that fell out of the ten, ours to remove
    return said;
}

// Only reads. No directory or no table yet is an empty list with status 0, and lines that do not
// read leave the status at 0 too; only an unreadable table gives 1.
int print_scores(const std::optional<std::filesystem::path>& dir, std::FILE* out, std::FILE* err)
{
    if (!dir)
        return 0;  // nowhere to keep them: none kept
    const std::filesystem::path file = *dir / scores_name;
    std::string text, why;
    switch (read_text(file, text, why)) {
    case Read::missing:
        return 0;
    case Read::unreadable:
        std::fprintf(err, "pengorm: %s: %s\n", file.string().c_str(), why.c_str());
        return 1;
    case Read::ok:
        break;
    }
    const ReadScores read = parse_scores(text);
    if (!read.damaged.empty())
        std::fprintf(err, "pengorm: %s: %s (the next game sets %s aside)\n", file.string().c_str(),
                     lines_not_read(read.damaged.size()).c_str(), read.damaged.size() == 1 ? "it" : "them");
    for (std::size_t i = 0; i < read.table.size(); ++i) {
        const BestScore& b = read.table[i];
        const std::filesystem::path replay = *dir / b.replay;
        std::error_code ec;
        // Also true when the file's status cannot be had, since the error goes to `ec` and the
        // answer is then false.
        const bool gone = !std::filesystem::is_regular_file(replay, ec);
        std::fprintf(out, "%2zu  %5d  %s  %s%s\n", i + 1, b.score, b.date.c_str(), replay.string().c_str(),
                     gone ? "  (its replay file is gone)" : "");
    }
    return 0;
}

}  // namespace app
