// Where the board keeps its games: one interface over the embedded SQLite file
// and a PostgreSQL database, one schema for both, bound parameters only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

struct Game {
    std::string id;      // the replay's SHA-256, in hex
    std::string level;   // the picture's and the level's SHA-256 as the replay names them, hex-hex
    std::string player;  // as sent, checked by name_refusal
    int score = 0;       // what the server's own run of the replay printed
    std::int64_t posted_us = 0;  // when it was first acknowledged, µs since 1970 (UTC)
};

struct Placed {
    Game game;
    long rank = 0;  // 1 is the best; a tie goes to the older game
};

// A database that could not do what was asked (gone, full, refused): the
// request fails with 503, nothing is acknowledged.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every member may be called from any thread at once.
class Store {
public:
    virtual ~Store() = default;

    // Keeps `game` with its replay unless a game of its id is kept already;
    // durable when it returns. The game kept (the earlier one if there was
    // one) and whether this call added it.
    struct Added {
        Placed placed;
        bool added = false;
    };
    virtual Added add(const Game& game, const std::vector<std::uint8_t>& replay) = 0;

    virtual std::optional<Placed> find(const std::string& id) = 0;
    virtual std::optional<std::vector<std::uint8_t>> replay(const std::string& id) = 0;
    // The best `limit` of a level: best score first, a tie the older first.
    virtual std::vector<Placed> best(const std::string& level, int limit) = 0;
    // Every game, by level, then best first (moderation).
    virtual std::vector<Placed> all() = 0;
    virtual bool remove(const std::string& id) = 0;
};

// The embedded default: `dir`/board.sqlite, in WAL mode, synchronous=FULL.
std::unique_ptr<Store> open_sqlite(const std::string& dir);

// A PostgreSQL database by its connection string (libpq's conninfo or URI).
std::unique_ptr<Store> open_postgres(const std::string& conninfo);

// The one schema: TEXT, INTEGER, BIGINT and BYTEA mean the same to both
// (SQLite keeps a blob in a BYTEA column as it is).
inline constexpr const char* schema =
    "CREATE TABLE IF NOT EXISTS games ("
    " id TEXT PRIMARY KEY,"
    " level TEXT NOT NULL,"
    " player TEXT NOT NULL,"
    " score INTEGER NOT NULL,"
    " posted_us BIGINT NOT NULL,"
    " replay BYTEA NOT NULL)";
inline constexpr const char* schema_index =
    "CREATE INDEX IF NOT EXISTS games_board ON games (level, score DESC, posted_us, id)";

// The queries both run, with ? for each bound parameter (PostgreSQL's $n are
// numbered from them).
namespace sql {
inline constexpr const char* insert =
    "INSERT INTO games (id, level, player, score, posted_us, replay) VALUES (?, ?, ?, ?, ?, ?)"
    " ON CONFLICT (id) DO NOTHING";
// A game and its rank: the games of its level above it, plus one.
inline constexpr const char* find =
    "SELECT g.id, g.level, g.player, g.score, g.posted_us,"
    " (SELECT COUNT(*) FROM games o WHERE o.level = g.level AND (o.score > g.score OR (o.score = g.score AND"
    " (o.posted_us < g.posted_us OR (o.posted_us = g.posted_us AND o.id < g.id))))) + 1"
    " FROM games g WHERE g.id = ?";
inline constexpr const char* best =
    "SELECT id, level, player, score, posted_us FROM games WHERE level = ?"
    " ORDER BY score DESC, posted_us, id LIMIT ?";
inline constexpr const char* all =
    "SELECT id, level, player, score, posted_us FROM games ORDER BY level, score DESC, posted_us, id";
inline constexpr const char* replay = "SELECT replay FROM games WHERE id = ?";
inline constexpr const char* remove = "DELETE FROM games WHERE id = ?";
}  // namespace sql

}  // namespace server
