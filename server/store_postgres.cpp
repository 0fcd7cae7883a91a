// The shared store: a PostgreSQL database that any number of servers use at
// once. Its primary key settles a replay sent to two of them together (ON
// CONFLICT: one game); a commit is durable before add returns.
#include <libpq-fe.h>

#include <condition_variable>
#include <mutex>
#include <utility>

#include "server/store.h"

namespace server {

namespace {

// ? numbered as $1, $2, ...: the queries' text is the one both stores run.
std::string numbered(const char* text)
{
    // Every ? is taken for a parameter, even inside a quoted literal, so a query must hold no
    // other. "level = ? LIMIT ?" becomes "level = $1 LIMIT $2".
    std::string out;
    int n = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '?') {
            out += '$';  // appended: GCC 12's -O3 warns of "$" + ... as a false -Wrestrict
            out += std::to_string(++n);
        } else {
            out += *p;
        }
    }
    return out;
}

// Sole owner of a PGresult. A move leaves null behind, which PQclear accepts, so each result is
// cleared once.
struct Result {
    PGresult* r;
    explicit Result(PGresult* p) : r(p) {}
    Result(Result&& o) noexcept : r(std::exchange(o.r, nullptr)) {}
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result() { PQclear(r); }
    int rows() const { return PQntuples(r); }
    std::string text(int row, int col) const { return {PQgetvalue(r, row, col), static_cast<std::size_t>(PQgetlength(r, row, col))}; }
    // Parses decimal text, so it suits only results fetched without binary_result.
    std::int64_t integer(int row, int col) const { return std::stoll(text(row, col)); }
    Game game(int row) const
    {
        // Relies on the column order id, level, player, score, posted_us, with which the find,
        // best and all queries begin.
        return {text(row, 0), text(row, 1), text(row, 2), static_cast<int>(integer(row, 3)), integer(row, 4)};
    }
};

// One parameter: text, or bytes sent as they are.
struct Param {
    std::string value;
    bool binary = false;
};

class PostgresStore final : public Store {
public:
    explicit PostgresStore(std::string conninfo) : conninfo_(std::move(conninfo))
    {
        // One lease serves all four statements: an advisory lock belongs to the session that took
        // it, so the unlock must go over the same connection.
        Lease c(*this);
        // Two servers starting at once must not both create the table.
        run(c, "SELECT pg_advisory_lock(7274)", {});
        run(c, schema, {});
        run(c, schema_index, {});
        run(c, "SELECT pg_advisory_unlock(7274)", {});
    }
    ~PostgresStore() override
    {
        // Only idle connections are closed here, so every call must have returned before the store
        // is destroyed.
        for (PGconn* c : idle_)
            PQfinish(c);
    }

    Added add(const Game& game, const std::vector<std::uint8_t>& replay) override
    {
        Lease c(*this);
        Result r = run(c, sql::insert,
                       {{game.id}, {game.level}, {game.player}, {std::to_string(game.score)},
                        {std::to_string(game.posted_us)}, {std::string(replay.begin(), replay.end()), true}});
        // PQcmdTuples gives the affected rows as text: "1" for a new game, "0" when the id was
        // already kept.
        const bool added = std::string(PQcmdTuples(r.r)) == "1";
        // Read back rather than taken from the argument, since on a conflict the row kept has the
        // earlier player and time. It uses the lease already held: waiting for a second one could
        // block for good if eight calls did so together.
        auto placed = find_on(c, game.id);
        if (!placed)
            throw StoreError("PostgreSQL: the game just kept is not there");
        return {*placed, added};
    }

    std::optional<Placed> find(const std::string& id) override
    {
        Lease c(*this);
        return find_on(c, id);
    }

    std::optional<std::vector<std::uint8_t>> replay(const std::string& id) override
    {
        Lease c(*this);
        // The binary result format delivers the replay as raw bytes, with no escaped text to
        // decode.
        Result r = run(c, sql::replay, {{id}}, true);
        if (r.rows() == 0)
            return std::nullopt;
        // The pointer reaches into r, so the bytes are copied out before r is cleared.
        const auto* p = reinterpret_cast<const std::uint8_t*>(PQgetvalue(r.r, 0, 0));
        return std::vector<std::uint8_t>(p, p + PQgetlength(r.r, 0, 0));
    }

    std::vector<Placed> best(const std::string& level, int limit) override
    {
        Lease c(*this);
        Result r = run(c, sql::best, {{level}, {std::to_string(limit)}});
        std::vector<Placed> out;
        // The query sorts best first, so a row's position plus one is its rank.
        for (int i = 0; i < r.rows(); ++i)
            out.push_back({r.game(i), i + 1});
        return out;
    }

    std::vector<Placed> all() override
    {
        Lease c(*this);
        Result r = run(c, sql::all, {});
        std::vector<Placed> out;
        for (int i = 0; i < r.rows(); ++i) {
            Game g = r.game(i);
            // Rows of one level are adjacent and best first, so the rank counts up and restarts at
            // 1 when the level changes: levels A, A, B give 1, 2, 1.
            const long rank = !out.empty() && out.back().game.level == g.level ? out.back().rank + 1 : 1;
            out.push_back({std::move(g), rank});
        }
        return out;
    }

    bool remove(const std::string& id) override
    {
        Lease c(*this);
        Result r = run(c, sql::remove, {{id}});
        return std::string(PQcmdTuples(r.r)) == "1";
    }

private:
    static constexpr std::size_t max_connections = 8;

    // A connection for one call, back to the idle ones after it (or closed, if it broke).
    class Lease {
    public:
        // If take throws, no Lease exists and its destructor does not run; take therefore releases
        // its own slot on failure.
        explicit Lease(PostgresStore& s) : s_(s), c_(s.take()) {}
        ~Lease() { s_.give_back(c_); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        PGconn* get() const { return c_; }

    private:
        PostgresStore& s_;
        PGconn* c_;
    };

    PGconn* take()
    {
        std::unique_lock lock(mutex_);
        // Waits until a connection is idle or there is room to open another; a ninth simultaneous
        // call waits here.
        free_.wait(lock, [&] { return !idle_.empty() || open_ < max_connections; });
        if (!idle_.empty()) {
            PGconn* c = idle_.back();
            idle_.pop_back();
            return c;
        }
        // The slot is counted before the lock is dropped, so that callers arriving during the slow
        // connect cannot open more than max_connections.
        ++open_;
        lock.unlock();
        PGconn* c = PQconnectdb(conninfo_.c_str());
        if (PQstatus(c) != CONNECTION_OK) {
            const std::string why = c ? PQerrorMessage(c) : "out of memory";
            PQfinish(c);
            // With null this only drops the count and wakes one waiter, who may then try to
            // connect.
            give_back(nullptr);
            throw StoreError("PostgreSQL: " + why);
        }
        return c;
    }

    void give_back(PGconn* c)
    {
        {
            std::lock_guard lock(mutex_);
            // A broken connection, or one still inside a transaction, is closed instead of being
            // handed to the next call.
            if (c && PQstatus(c) == CONNECTION_OK && PQtransactionStatus(c) == PQTRANS_IDLE) {
                idle_.push_back(c);
            } else {
                PQfinish(c);
                --open_;
            }
        }
        // Needed in both cases: a waiter can use either the idle connection or the freed slot.
        free_.notify_one();
    }

    Result run(Lease& c, const char* text, const std::vector<Param>& params, bool binary_result = false)
    {
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
        for (const Param& p : params) {
            // These pointers reach into params, which must stay unchanged until PQexecParams
            // returns. libpq ignores the length of a text parameter and reads to its terminating
            // zero, which std::string supplies.
            values.push_back(p.value.data());
            lengths.push_back(static_cast<int>(p.value.size()));
            formats.push_back(p.binary ? 1 : 0);
        }
        const std::string query = numbered(text);
        // Owned before the status is looked at, so the throw below still clears it.
        Result r{PQexecParams(c.get(), query.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                              lengths.data(), formats.data(), binary_result ? 1 : 0)};
        const ExecStatusType status = PQresultStatus(r.r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw StoreError(std::string("PostgreSQL: ") + PQerrorMessage(c.get()));
        return r;
    }

    std::optional<Placed> find_on(Lease& c, const std::string& id)
    {
        Result r = run(c, sql::find, {{id}});
        if (r.rows() == 0)
            return std::nullopt;
        // Column 5 is the rank, which the query itself computes.
        return Placed{r.game(0), static_cast<long>(r.integer(0, 5))};
    }

    std::string conninfo_;
    std::mutex mutex_;
    std::condition_variable free_;
    std::vector<PGconn*> idle_;
    // Connections idle, leased or being opened; guarded by mutex_, as idle_ is.
    std::size_t open_ = 0;
};

}  // namespace

std::unique_ptr<Store> open_postgres(const std::string& conninfo) { return std::make_unique<PostgresStore>(conninfo); }

}  // namespace server
