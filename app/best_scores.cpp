#include "app/best_scores.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/saved_file.h"
#include "app/user_dirs.h"

namespace app {

namespace {

constexpr std::string_view header = "# pengorm's best scores: score, date, replay file (tab-separated), best first";
constexpr std::size_t max_table_bytes = 64 * 1024;

std::optional<int> number(std::string_view s)
{
    int n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || end != s.data() + s.size() || n < 0)
        return std::nullopt;
    return n;
}

bool plain_name(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
           && name.find('\0') == std::string_view::npos;
}

enum class Read { ok, missing, unreadable };

Read read_text(const std::filesystem::path& file, std::string& text, std::string& why)
{
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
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
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = std::strerror(errno);
        return Read::unreadable;
    }
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    if (text.size() > max_table_bytes)
        text.clear();  // no table of ten is this long: damaged
    return Read::ok;
}

}  // namespace

std::optional<std::vector<BestScore>> parse_scores(std::string_view text)
{
    if (!text.starts_with(header) || !text.substr(header.size()).starts_with('\n') || !text.ends_with('\n'))
        return std::nullopt;
    std::vector<BestScore> table;
    text.remove_prefix(header.size() + 1);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos)
            return std::nullopt;
        const std::optional<int> score = number(line.substr(0, tab1));
        const std::string_view date = line.substr(tab1 + 1, tab2 - tab1 - 1);
        const std::string_view replay = line.substr(tab2 + 1);
        if (!score || date.size() != 19 || !plain_name(replay) || replay.find('\t') != std::string_view::npos)
            return std::nullopt;
        if (!table.empty() && table.back().score < *score)
            return std::nullopt;  // not best first
        table.push_back({*score, std::string(date), std::string(replay)});
        if (table.size() > best_kept)
            return std::nullopt;
    }
    return table;
}

std::string format_scores(const std::vector<BestScore>& table)
{
    std::string text(header);
    text += '\n';
    for (const BestScore& b : table)
        text += std::to_string(b.score) + '\t' + b.date + '\t' + b.replay + '\n';
    return text;
}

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
    std::vector<BestScore> table;
    switch (read_text(file, text, why)) {
    case Read::unreadable:
        said.push_back("no best score kept: " + file.string() + ": " + why);
        return said;
    case Read::missing:
        break;
    case Read::ok:
        if (auto parsed = parse_scores(text)) {
            table = std::move(*parsed);
        } else {
            // Never deleted: the player may want it back, or to see what became of it.
            const std::filesystem::path aside = unused_path(*dir, std::string(scores_name) + ".damaged-" + local_stamp(when, "%Y%m%d-%H%M%S"), "");
            std::filesystem::rename(file, aside, ec);
            if (ec) {
                said.push_back(file.string() + " is damaged and cannot be set aside: " + ec.message());
                return said;
            }
            said.push_back(file.string() + " was damaged: set aside as " + aside.string() + "; best scores start anew");
        }
        break;
    }
    // The table as it stands, in its order, and the new game the latest of all.
    std::vector<Game> games;
    for (std::size_t i = 0; i < table.size(); ++i)
        games.push_back({table[i].score, static_cast<double>(i)});
    games.push_back({score, static_cast<double>(table.size())});
    const std::vector<std::size_t> order = best_order(games);
    if (std::find(order.begin(), order.end(), table.size()) == order.end())
        return said;
    const std::filesystem::path replay = unused_path(*dir, local_stamp(when, "%Y%m%d-%H%M%S"), ".pgr");
    if (auto failed = write_atomically(replay, replay_bytes)) {
        said.push_back("no best score kept: " + *failed);
        return said;
    }
    table.push_back({score, local_stamp(when, "%Y-%m-%d %H:%M:%S"), replay.filename().string()});
    std::vector<BestScore> kept;
    for (std::size_t i : order)
        kept.push_back(table[i]);
    std::vector<BestScore> dropped;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (std::find(order.begin(), order.end(), i) == order.end())
            dropped.push_back(table[i]);
    table = std::move(kept);
    const std::string table_text = format_scores(table);
    if (auto failed = write_atomically(file, {reinterpret_cast<const std::uint8_t*>(table_text.data()), table_text.size()})) {
        std::filesystem::remove(replay, ec);
        said.push_back("no best score kept: " + *failed);
        return said;
    }
    for (const BestScore& d : dropped)
        std::filesystem::remove(*dir / d.replay, ec);  // a game that fell out of the ten, ours to remove
    return said;
}

int print_scores(const std::optional<std::filesystem::path>& dir, std::FILE* out)
{
    if (!dir)
        return 0;  // nowhere to keep them: none kept
    const std::filesystem::path file = *dir / scores_name;
    std::string text, why;
    switch (read_text(file, text, why)) {
    case Read::missing:
        return 0;
    case Read::unreadable:
        std::fprintf(stderr, "pengorm: %s: %s\n", file.string().c_str(), why.c_str());
        return 1;
    case Read::ok:
        break;
    }
    const auto table = parse_scores(text);
    if (!table) {
        std::fprintf(stderr, "pengorm: %s is damaged (the next game sets it aside)\n", file.string().c_str());
        return 1;
    }
    for (std::size_t i = 0; i < table->size(); ++i) {
        const BestScore& b = (*table)[i];
        std::fprintf(out, "%2zu  %5d  %s  %s\n", i + 1, b.score, b.date.c_str(), (*dir / b.replay).string().c_str());
    }
    return 0;
}

}  // namespace app
