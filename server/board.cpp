/*
 * Answers the HTTP requests of a score board: it takes replays, verifies them, keeps them with
 * their scores, and serves the best games, the replays' bytes and the web page. handle routes by
 * path and method. A posted replay passes the rate limit, the size and name checks and a lookup by
 * hash before a pool job runs check_replay on it; only then is it stored. refuse_early judges a
 * request by its headers alone. The site's files are read into memory when the Board is built, and
 * the page's security policy is derived from them, so a changed file needs a new Board.
 */
#include "server/board.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/common/best_order.h"
#include "app/replay_file.h"
#include "replay/codec.h"
#include "replay/session.h"
#include "server/names.h"

namespace server {

namespace {

using Json = nlohmann::json;

// Wall-clock time in microseconds since 1970, the clock a Board uses when it is given none.
std::int64_t system_us()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void answer(httplib::Response& res, int status, const Json& body)
{
    res.status = status;
    // By default dump throws on a string that is not valid UTF-8; with `replace` the bad bytes
    // become U+FFFD and the answer still goes out. An indent of -1 keeps it on one line.
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
    res.set_header("Cache-Control", "no-store");
}

void error(httplib::Response& res, int status, const std::string& why) { answer(res, status, {{"error", why}}); }

// True for an empty string, so callers test the length themselves.
bool lower_hex(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string iso_date(std::int64_t us)
{
    // The division drops the fraction of a second: 1'500'000 gives 1970-01-01T00:00:01Z.
    const std::time_t t = static_cast<std::time_t>(us / 1'000'000);
    std::tm utc{};
    // gmtime_r fills the caller's struct, where gmtime would share one static buffer between the
    // threads answering requests.
    gmtime_r(&t, &utc);
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return out;
}

// Three bytes become four characters. The 32 bytes of a digest make ten full groups and a last one
// of two bytes (i = 30), which ends in a single '=': 44 characters in all.
std::string base64(const replay::Digest& d)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < d.size(); i += 3) {
        const std::uint32_t n = d[i] << 16 | (i + 1 < d.size() ? d[i + 1] << 8 : 0) | (i + 2 < d.size() ? d[i + 2] : 0);
        out += alphabet[n >> 18 & 63];
        out += alphabet[n >> 12 & 63];
        out += i + 1 < d.size() ? alphabet[n >> 6 & 63] : '=';
        out += i + 2 < d.size() ? alphabet[n & 63] : '=';
    }
    return out;
}

// The CSP hashes of a page's inline <tag> elements (a script with src= is not inline).
std::string inline_hashes(const std::string& html, const std::string& tag)
{
    std::string out;
    const std::string open = "<" + tag, close = "</" + tag + ">";
    for (std::size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1)) {
        const std::size_t head_end = html.find('>', at);
        if (head_end == std::string::npos)
            break;
        if (html.substr(at, head_end - at).find("src=") != std::string::npos)
            continue;
        const std::size_t end = html.find(close, head_end);
        if (end == std::string::npos)
            break;
        // A CSP hash covers the exact bytes between the tags, white space included. In
        // "<style>a{}</style>" head_end is 6 and end is 10, so the body is the 3 characters from
        // 7: "a{}".
        const std::string body = html.substr(head_end + 1, end - head_end - 1);
        // Each source starts with a space, so the result can be appended directly to a directive,
        // and is empty when the page has no inline element.
        out += " 'sha256-" + base64(replay::sha256({reinterpret_cast<const std::uint8_t*>(body.data()), body.size()})) + "'";
    }
    return out;
}

std::string content_type(const std::filesystem::path& p)
{
    static const std::map<std::string, std::string> types{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".wasm", "application/wasm"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
    };
    // The extension runs from the last dot and is matched by case: "a.min.js" is found as ".js",
    // "A.JS" is not.
    auto it = types.find(p.extension().string());
    return it == types.end() ? "application/octet-stream" : it->second;
}

// `bytes` gzipped, or nothing if that is not smaller.
std::string gzipped(const std::string& bytes)
{
    z_stream z{};
    // 15 is the largest window (32 KiB); the added 16 makes zlib write a gzip header and trailer
    // instead of its own, as Content-Encoding: gzip needs.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can reach
    // Z_STREAM_END.
    std::string out(deflateBound(&z, bytes.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
    out.resize(z.total_out);
    deflateEnd(&z);
    // An empty string stands for "send it plain": site_file tests for that.
    return done && out.size() < bytes.size() ? out : std::string();
}

std::string read_all(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// The largest file a recorder can write comes to 7,078,924 bytes, which max_file_bytes takes up to
// 7 MiB; the 413 messages print that 7.
Limits::Limits() : max_body(replay::max_file_bytes) {}

// Capitals are refused, so a game has one spelling of its id. What passes holds no slash, dot or
// quote, and get_game puts it into headers as it stands.
bool is_game_id(const std::string& s) { return s.size() == 64 && lower_hex(s); }

// The length is tested first, so s[64] and both substr calls stay within the string.
bool is_level_name(const std::string& s)
{
    return s.size() == 129 && s[64] == '-' && lower_hex(std::string_view(s).substr(0, 64)) &&
           lower_hex(std::string_view(s).substr(65));
}

// Run on a pool thread by post_game. A set `refusal` means the score and level carry nothing;
// otherwise the level is named from the digests inside the replay, in level_name's form.
Checked check_replay(const std::vector<std::uint8_t>& bytes, const std::string& data_dir)
{
    auto refused = [](std::string why) { return Checked{std::move(why), 0, {}}; };
    replay::Session session;
    if (auto why = session.load(bytes))
        return refused(*why);
    // Asked before the verification, so a game stopped early costs no playing.
    if (auto why = session.check_finished())
        return refused(*why);
    // Decoded again for the data it names: the session hands its replay to the player.
    const replay::ReadResult read = replay::decode(bytes);
    // read.replay needs no test: load has just decoded the same bytes.
    const std::string level = replay::hex(read.replay->data[0].sha256) + "-" + replay::hex(read.replay->data[1].sha256);
    const app::Verdict v = app::verify(session, {data_dir});
    if (v.status != 0)
        return refused(v.error);
    // An optional, so a score of 0 still counts as a score.
    const std::optional<int> score = app::score_in(v.printed);
    if (!score)
        return refused("the game printed no score");
    return {std::nullopt, *score, level};
}

Board::Board(std::string data_dir, const std::string& site_dir, Store& store, Pool& pool, Limits limits, Clock now)
    : data_dir_(std::move(data_dir)), store_(store), pool_(pool), limits_(limits), now_(now ? std::move(now) : system_us)
{
    if (!site_dir.empty())
        load_site(site_dir);
    std::string scripts, styles;
    // Must follow load_site. Only /index.html is searched, so under this policy an inline script
    // or style in another page would be blocked unless its hash were added.
    if (auto index = site_.find("/index.html"); index != site_.end()) {
        scripts = inline_hashes(index->second.bytes, "script");
        styles = inline_hashes(index->second.bytes, "style");
    }
    // blob: for scripts: the page starts its module from the bytes it fetched
    // (and counted for its progress bar).
    security_ = {
        {"Content-Security-Policy",
         "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' blob:" + scripts + "; style-src 'self'" + styles +
             "; img-src 'self' data: blob:; media-src 'self' blob:; worker-src 'self' blob:; connect-src 'self';"
             " object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        // the page reads it off its own load: a board is here to ask (a static host has none)
        {"Server-Timing", "board"},
    };
}

void Board::load_site(const std::string& dir)
{
    std::error_code ec;
    // With an error code the walk does not throw: a directory that cannot be opened, or a failed
    // step, ends the loop, and the test after it throws, so no Board is built on a half-read site.
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        // Appended, not a "/" + ...: GCC 12's -O3 warns of that operator+ as a false -Wrestrict.
        std::string path(1, '/');
        // The key is the request's path: for the directory "site", the file "site/js/a.js" is kept
        // as "/js/a.js".
        path += std::filesystem::relative(it->path(), dir, ec).generic_string();
        File f{read_all(it->path()), content_type(it->path()), {}, {}};
        // cpp-httplib compresses text, JavaScript and JSON as it answers; the
        // WebAssembly, the largest file, is compressed here, once.
        if (f.type == "application/wasm")
            f.gzip = gzipped(f.bytes);
        const auto digest = replay::sha256({reinterpret_cast<const std::uint8_t*>(f.bytes.data()), f.bytes.size()});
        // The quotes belong to the tag, and site_file compares them along with it. 32 hex digits
        // keep half of the digest.
        f.etag = '"';
        f.etag += replay::hex(digest).substr(0, 32);
        f.etag += '"';
        site_.emplace(path, std::move(f));
    }
    if (ec)
        throw std::runtime_error("cannot read the site " + dir + ": " + ec.message());
}

// Returns true when it has answered and the request must go no further.
bool Board::refuse_early(const httplib::Request& req, httplib::Response& res) const
{
    // A form's body would be taken apart as fields (and cut at a form's limit): a replay is bytes.
    const std::string type = req.get_header_value("Content-Type");
    if (type.starts_with("application/x-www-form-urlencoded") || type.starts_with("multipart/")) {
        error(res, 415, "send the replay's bytes as application/octet-stream");
        // The body is left unread, so the connection cannot be used again: its bytes would be
        // taken for the next request.
        res.set_header("Connection", "close");
        return true;
    }
    // A body sent without a declared length passes here; post_game measures it once it has
    // arrived.
    if (!req.has_header("Content-Length"))
        return false;
    const std::string claimed = req.get_header_value("Content-Length");
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(claimed.data(), claimed.data() + claimed.size(), n);
    // The whole value must be a number: "12x" stops before the end, an empty value or "-1" does
    // not parse, and one past 64 bits sets ec. All of these get the 413 below.
    if (ec == std::errc() && end == claimed.data() + claimed.size() && n <= limits_.max_body)
        return false;
    error(res, 413, "a replay is at most " + std::to_string(limits_.max_body >> 20) + " MiB");
    res.set_header("Connection", "close");  // the body is never read
    return true;
}

void Board::handle(const httplib::Request& req, httplib::Response& res)
{
    const std::string& path = req.path;
    const bool get = req.method == "GET" || req.method == "HEAD";
    constexpr std::string_view games = "/api/games", levels = "/api/levels/", best_suffix = "/best";
    if (path == games) {
        if (req.method != "POST")
            return error(res, 405, "send a replay with POST");
        return post_game(req, res);
    }
    // The test for '/' keeps a path such as "/api/gamesx" from being read as a game's id.
    if (path.starts_with(games) && path.size() > games.size() && path[games.size()] == '/' && get)
        return get_game(path.substr(games.size() + 1), req, res);
    // In "/api/levels/best" both tests match on the same slash, and 16 - 12 - 5 wraps to the
    // largest size_t; substr then takes the rest, "best", which is_level_name refuses with a 404.
    if (path.starts_with(levels) && path.ends_with(best_suffix) && get)
        return best(path.substr(levels.size(), path.size() - levels.size() - best_suffix.size()), req, res);
    if (path.starts_with("/api/"))
        return error(res, 404, "no such thing on the board");
    if (!get)
        return error(res, 405, "the page is only read");
    site_file(req, res);
}

// Counts a request against its address and returns the seconds to wait, or nothing if it may go
// on. A minute's window starts at an address's first request. Refused requests are counted too,
// but do not move the start, so they do not lengthen the wait.
std::optional<long> Board::rate_limited(const std::string& address)
{
    constexpr std::int64_t minute_us = 60'000'000;
    const std::int64_t now = now_();
    std::lock_guard lock(rate_mutex_);
    // The sweep visits every address, so it waits until the map is large. It drops only windows
    // that have run out, which would start afresh anyway.
    if (windows_.size() > 100'000)
        std::erase_if(windows_, [&](const auto& w) { return now - w.second.start_us >= minute_us; });
    // try_emplace keeps an existing window; a new one starts at 0 and is counted by the ++ below,
    // so exactly games_per_minute requests pass.
    Window& w = windows_.try_emplace(address, Window{now, 0}).first->second;
    if (now - w.start_us >= minute_us)
        w = {now, 0};
    if (++w.sent <= limits_.games_per_minute)
        return std::nullopt;
    // Rounded up, so that a client waiting this long finds the window over: with 29.5 seconds
    // left, 30'499'999 / 1'000'000 gives 30.
    return std::max<long>(1, static_cast<long>((w.start_us + minute_us - now + 999'999) / 1'000'000));
}

// The rate limit comes first, so uploads refused for their size, name or contents use up the
// address's share as well.
void Board::post_game(const httplib::Request& req, httplib::Response& res)
{
    if (auto wait = rate_limited(req.remote_addr)) {
        error(res, 429, "too many games from this address: at most " + std::to_string(limits_.games_per_minute) +
                            " a minute");
        res.set_header("Retry-After", std::to_string(*wait));
        return;
    }
    if (req.body.size() > limits_.max_body)
        return error(res, 413, "a replay is at most " + std::to_string(limits_.max_body >> 20) + " MiB");
    if (req.get_param_value_count("player") != 1)
        return error(res, 422, "name the player once: ?player=NAME");
    const std::string player = req.get_param_value("player");
    if (auto why = name_refusal(player))
        return error(res, 422, *why);

    std::vector<std::uint8_t> bytes(req.body.begin(), req.body.end());
    const std::string id = replay::hex(replay::sha256(bytes));
    auto placed_answer = [&](const Placed& p, int status) {
        answer(res, status, {{"id", p.game.id}, {"score", p.game.score}, {"rank", p.rank}, {"level", p.game.level}});
        res.set_header("Location", "/api/games/" + p.game.id);
    };
    try {
        // Looked up before the pool is asked, so a known game is not played again. The player's
        // name in this request is then not used.
        if (auto known = store_.find(id))
            return placed_answer(*known, 200);  // the same bytes: the same game
        // The job reads `bytes` by reference from this call's stack. That holds because job->get()
        // waits for it; a return put between the two would leave the job with a destroyed vector.
        auto job = pool_.submit<Checked>(
            std::function<Checked()>([&bytes, this] { return check_replay(bytes, data_dir_); }));
        if (!job) {
            error(res, 503, "the server is busy checking other games");
            res.set_header("Retry-After", "5");
            return;
        }
        const Checked checked = job->get();
        if (checked.refusal)
            return error(res, 422, *checked.refusal);
        // Two requests with the same bytes can both pass the lookup above, so add reports whether
        // this one was newly kept: 201 if so, otherwise 200 as for a known game.
        const Store::Added added = store_.add({id, checked.level, player, checked.score, now_()}, bytes);
        placed_answer(added.placed, added.added ? 201 : 200);
    } catch (const StoreError& e) {
        // The client gets a general sentence; the store's own message goes to stderr.
        error(res, 503, "the board cannot keep games just now");
        res.set_header("Retry-After", "5");
        std::fprintf(stderr, "pengorm-server: %s\n", e.what());
    }
}

void Board::get_game(const std::string& id, const httplib::Request& req, httplib::Response& res)
{
    if (!is_game_id(id))
        return error(res, 404, "no such game");
    const std::string etag = "\"" + id + "\"";
    try {
        auto bytes = store_.replay(id);
        if (!bytes)
            return error(res, 404, "no such game");
        // Set before the 304 is decided, so that answer carries the tag and the caching rule too.
        res.set_header("ETag", etag);
        // A game's bytes never change: its id is their hash.
        res.set_header("Cache-Control", "public, max-age=31536000, immutable");
        if (req.get_header_value("If-None-Match") == etag) {
            res.status = 304;
            return;
        }
        res.set_header("Content-Disposition", "attachment; filename=\"" + id + ".pgr\"");
        res.set_content(std::string(bytes->begin(), bytes->end()), "application/octet-stream");
    } catch (const StoreError& e) {
        error(res, 503, "the board cannot be read just now");
        res.set_header("Retry-After", "5");
    }
}

void Board::best(const std::string& level, const httplib::Request& req, httplib::Response& res)
{
    if (!is_level_name(level))
        return error(res, 404, "a level is named PICTURE-LEVEL, their SHA-256 in hex");
    int limit = 10;
    if (req.has_param("limit")) {
        const std::string s = req.get_param_value("limit");
        // A parse that stops early ("5x"), an empty value or an overflow is refused along with a
        // number out of range; without the parameter the limit stays 10.
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), limit);
        if (ec != std::errc() || end != s.data() + s.size() || limit < 1 || limit > limits_.max_best)
            return error(res, 400, "limit is 1 to " + std::to_string(limits_.max_best));
    }
    try {
        // Made an array at once, so a level with no games answers [] and not null.
        Json games = Json::array();
        for (const Placed& p : store_.best(level, limit))
            games.push_back({{"rank", p.rank},
                             {"player", p.game.player},
                             {"score", p.game.score},
                             {"date", iso_date(p.game.posted_us)},
                             {"id", p.game.id}});
        answer(res, 200, {{"level", level}, {"best", games}});
        res.set_header("Cache-Control", "no-cache");
    } catch (const StoreError& e) {
        error(res, 503, "the board cannot be read just now");
        res.set_header("Retry-After", "5");
    }
}

// Looks the path up among the files held in memory and never on disk, so a path with ".." in it
// simply finds nothing.
void Board::site_file(const httplib::Request& req, httplib::Response& res) const
{
    std::string path = req.path;
    if (path.ends_with('/'))
        path += "index.html";
    auto it = site_.find(path);
    if (it == site_.end())
        return error(res, 404, "no such page");
    const File& f = it->second;
    res.set_header("ETag", f.etag);
    // The page's files keep their names from one build to the next: asked again each time, 304 when unchanged.
    res.set_header("Cache-Control", "no-cache");
    if (req.get_header_value("If-None-Match") == f.etag) {
        res.status = 304;
        return;
    }
    if (!f.gzip.empty()) {
        // Sent with the plain bytes as well, so that a shared cache keeps the two forms apart.
        res.set_header("Vary", "Accept-Encoding");
        if (req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos) {
            res.set_header("Content-Encoding", "gzip");
            return res.set_content(f.gzip, f.type);
        }
    }
    res.set_content(f.bytes, f.type);
}

}  // namespace server
