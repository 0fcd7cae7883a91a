// The embedded store: one SQLite file, one connection behind a lock. WAL keeps
// readers beside the writer; synchronous=FULL makes each commit durable before
// add returns, so a 201 is never lost to a crash or a power cut.
#include <sqlite3.h>

#include <filesystem>
#include <mutex>

#include "server/store.h"

namespace server {

namespace {

// Owns one prepared statement for the length of one call: bind parameters, step, then read the
// current row. Parameters count from 1 but columns from 0, and a failure in preparing, binding or
// stepping becomes a StoreError.
class Statement {
public:
    Statement(sqlite3* db, const char* text) : db_(db)
    {
        if (sqlite3_prepare_v2(db, text, -1, &st_, nullptr) != SQLITE_OK)
            throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& text(int i, const std::string& s)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the argument need not outlive this
        // call.
        check(sqlite3_bind_text(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& integer(int i, std::int64_t v)
    {
        check(sqlite3_bind_int64(st_, i, v));
        return *this;
    }
    Statement& blob(int i, const std::vector<std::uint8_t>& b)
    {
        check(sqlite3_bind_blob64(st_, i, b.data(), b.size(), SQLITE_TRANSIENT));
        return *this;
    }
    // True while there is a row.
    bool step()
    {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW)
            return true;
        // Whatever is neither a row nor the end is a failure, including a database still locked
        // when the busy timeout runs out.
        if (rc != SQLITE_DONE)
            throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db_));
        return false;
    }
    std::string column_text(int i) const
    {
        // The text is fetched before its length: sqlite3_column_text may convert the value, and
        // sqlite3_column_bytes then measures the converted form. A NULL column reads as an empty
        // string.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st_, i))) : std::string();
    }
    std::int64_t column_integer(int i) const { return sqlite3_column_int64(st_, i); }
    std::vector<std::uint8_t> column_blob(int i) const
    {
        const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st_, i));
        // SQLite returns a null pointer for a blob of no bytes, which becomes an empty vector.
        return p ? std::vector<std::uint8_t>(p, p + sqlite3_column_bytes(st_, i)) : std::vector<std::uint8_t>();
    }
    Game game() const
    {
        return {column_text(0), column_text(1), column_text(2), static_cast<int>(column_integer(3)), column_integer(4)};
    }

private:
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db_));
    }

    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

class SqliteStore final : public Store {
public:
    explicit SqliteStore(const std::string& dir)
    {
        std::error_code ec;
        // A directory that already exists is no error here.
        std::filesystem::create_directories(dir, ec);
        if (ec)
            throw StoreError("cannot make " + dir + ": " + ec.message());
        const std::string file = dir + "/board.sqlite";
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            // A failed open usually still yields a handle, which holds the message and has to be
            // closed. The message is copied first because closing frees it.
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreError(file + ": " + why);
        }
        sqlite3_busy_timeout(db_, 10'000);  // the moderation commands beside a running server
        for (const char* s : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", schema, schema_index}) {
            Statement st(db_, s);
            while (st.step()) {
            }
        }
    }
    // Each Statement is local to a call and finalized there, so none is left to keep the
    // connection from closing.
    ~SqliteStore() override { sqlite3_close(db_); }

    Added add(const Game& game, const std::vector<std::uint8_t>& replay) override
    {
        // Held from the insert to the read back: sqlite3_changes reports the connection's latest
        // write, which another thread could otherwise replace in between.
        std::lock_guard lock(mutex_);
        Statement st(db_, sql::insert);
        st.text(1, game.id).text(2, game.level).text(3, game.player).integer(4, game.score);
        st.integer(5, game.posted_us).blob(6, replay);
        st.step();
        // An insert skipped by ON CONFLICT changes 0 rows, so added is false.
        const bool added = sqlite3_changes(db_) > 0;
        // Returns the row as kept, which may be an earlier game's. Calling find here would lock
        // mutex_ a second time, and it is not recursive.
        auto placed = find_locked(game.id);
        if (!placed)  // removed at once by the command line beside the server
            throw StoreError("SQLite: the game just kept is not there");
        return {*placed, added};
    }

    std::optional<Placed> find(const std::string& id) override
    {
        std::lock_guard lock(mutex_);
        return find_locked(id);
    }

    std::optional<std::vector<std::uint8_t>> replay(const std::string& id) override
    {
        std::lock_guard lock(mutex_);
        Statement st(db_, sql::replay);
        st.text(1, id);
        if (!st.step())
            return std::nullopt;
        return st.column_blob(0);
    }

    std::vector<Placed> best(const std::string& level, int limit) override
    {
        std::lock_guard lock(mutex_);
        Statement st(db_, sql::best);
        st.text(1, level).integer(2, limit);
        std::vector<Placed> out;
        // The size before the append, plus one, is the rank: the first row gets 1, the second 2.
        while (st.step())
            out.push_back({st.game(), static_cast<long>(out.size()) + 1});
        return out;
    }

    std::vector<Placed> all() override
    {
        std::lock_guard lock(mutex_);
        Statement st(db_, sql::all);
        std::vector<Placed> out;
        while (st.step()) {
            Game g = st.game();
            // The last game appended tells whether the level goes on or a new one begins at rank
            // 1; this needs the query's order by level.
            const long rank = !out.empty() && out.back().game.level == g.level ? out.back().rank + 1 : 1;
            out.push_back({std::move(g), rank});
        }
        return out;
    }

    bool remove(const std::string& id) override
    {
        std::lock_guard lock(mutex_);
        Statement st(db_, sql::remove);
        st.text(1, id);
        st.step();
        // False when no game had this id.
        return sqlite3_changes(db_) > 0;
    }

private:
    // The caller must hold mutex_.
    std::optional<Placed> find_locked(const std::string& id)
    {
        Statement st(db_, sql::find);
        st.text(1, id);
        if (!st.step())
            return std::nullopt;
        // Column 5 counts the games above this one, plus one: with scores 90, 80 and 80, the later
        // 80 has two above it and ranks 3.
        return Placed{st.game(), static_cast<long>(st.column_integer(5))};
    }

    // Makes each public call's sequence of SQLite calls one unit; SQLITE_OPEN_FULLMUTEX alone
    // guards only the single calls.
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<Store> open_sqlite(const std::string& dir) { return std::make_unique<SqliteStore>(dir); }

}  // namespace server
