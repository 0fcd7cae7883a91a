// The board's requests, without sockets: a replay sent is re-played on the
// server's own data and posted with the score that run reached; the best games
// of each level; a replay's bytes; the page's files. HttpServer (http.h) puts
// it on a port; the tests and the fuzzer call it directly.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/pool.h"
#include "server/store.h"

namespace server {

struct Limits {
    int games_per_minute = 30;  // from one address
    int max_best = 100;         // ?limit= at most
    std::size_t max_body;       // a replay's largest size (the decoder's)
    Limits();
};

// What a replay sent comes to: refused with --verify's line, or its game.
struct Checked {
    std::optional<std::string> refusal;
    int score = 0;
    std::string level;
};

// The replay in `bytes` decoded with the decoder's limits, refused if it is
// unfinished, and played on the headless PC on `data_dir`'s files (or its own).
Checked check_replay(const std::vector<std::uint8_t>& bytes, const std::string& data_dir);

// The level's name on the board: the SHA-256 of its picture and of its level,
// as the replay records them, "PICTURE-LEVEL" in lower-case hex.
bool is_level_name(const std::string& s);
bool is_game_id(const std::string& s);

class Board {
public:
    using Clock = std::function<std::int64_t()>;  // µs since 1970, UTC
    // site_dir empty: no page, the API alone.
    Board(std::string data_dir, const std::string& site_dir, Store& store, Pool& pool, Limits limits = {},
          Clock now = {});

    // Before the body is read: true (with the answer in `res`) when the
    // request is refused already (a body claimed over the limit).
    bool refuse_early(const httplib::Request& req, httplib::Response& res) const;
    void handle(const httplib::Request& req, httplib::Response& res);

    // The headers on every answer: the policy allows the page's own scripts
    // (its inline ones by hash), its WebAssembly and its workers, and no other.
    const httplib::Headers& security_headers() const { return security_; }
    std::size_t max_body() const { return limits_.max_body; }

private:
    struct File {
        std::string bytes, type, etag;
        std::string gzip;  // when kept compressed too
    };

    void post_game(const httplib::Request& req, httplib::Response& res);
    void get_game(const std::string& id, const httplib::Request& req, httplib::Response& res);
    void best(const std::string& level, const httplib::Request& req, httplib::Response& res);
    void site_file(const httplib::Request& req, httplib::Response& res) const;
    // Seconds until `address` may send again, or nothing when it may now.
    std::optional<long> rate_limited(const std::string& address);
    void load_site(const std::string& dir);

    std::string data_dir_;
    Store& store_;
    Pool& pool_;
    Limits limits_;
    Clock now_;
    std::map<std::string, File> site_;  // read whole at the start: no path from a request reaches the disk
    httplib::Headers security_;

    struct Window {
        std::int64_t start_us;
        int sent;
    };
    std::mutex rate_mutex_;
    std::map<std::string, Window> windows_;
};

}  // namespace server
