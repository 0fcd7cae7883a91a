// pengorm-server: the board. Serves the page and its API on one origin, keeps
// the games in SQLite under its state directory (or in PostgreSQL), and from the
// command line lists and removes games. SIGTERM or SIGINT: the requests in
// flight are answered, then it exits 0.
#include <signal.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/data_dir.h"
#include "server/board.h"
#include "server/http.h"
#include "server/store.h"

namespace {

// Goes to stdout with status 0 for --help, and to stderr after the reason when parse() refuses the
// command line. The defaults in it are plain text: one changed in Options has to be changed here
// too.
constexpr const char* usage =
    "usage: pengorm-server [OPTION...]             serve the board and the page\n"
    "       pengorm-server list [--state DIR | --postgres CONNINFO]\n"
    "       pengorm-server remove ID... [--state DIR | --postgres CONNINFO]\n"
    "options:\n"
    "  --listen HOST:PORT       where to serve (default 127.0.0.1:8080; port 0: any free one)\n"
    "  --data DIR               the picture and the level replays are checked on (default: as the game finds them)\n"
    "  --site DIR               the built page, served at / (default: none, the API alone)\n"
    "  --state DIR              where board.sqlite is kept (default $XDG_STATE_HOME/pengorm-server,\n"
    "                           else ~/.local/state/pengorm-server)\n"
    "  --postgres CONNINFO      keep the games in PostgreSQL instead (libpq's connection string)\n"
    "  --workers N              replays checked at once (default: one per core)\n"
    "  --queue N                replays waiting for a worker before 503 (default 64)\n"
    "  --games-per-minute N     games one address may send a minute (default 30)\n"
    "  --read-timeout SECONDS   for a whole request (default 10)\n"
    "  --write-timeout SECONDS  for each write of an answer (default 10)\n"
    "  --connections N          connections served at once (default 32; as many more may wait)\n";

// Returns 2 so that a caller can print the reason and give the exit status in one statement. The
// other failures, a StoreError, an id not found or a listen that failed, end with 1.
int refuse(const std::string& why)
{
    std::fprintf(stderr, "pengorm-server: %s\n", why.c_str());
    return 2;
}

// These defaults are the ones in force: serve() writes its numbers over those of Limits and
// HttpLimits, so changing a default there alone has no effect on the program.
struct Options {
    std::string command = "serve";
    std::vector<std::string> ids;
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string data, site, state, postgres;
    long workers = 0, queue = 64, games_per_minute = 30, read_timeout = 10, write_timeout = 10, connections = 32;
};

// The whole string has to be a decimal number from `least` to 1'000'000: "12x" stops short of the
// end, an empty string gives an error, and "-1" parses but falls below `least`. The cap keeps
// later arithmetic in range: 1'000'000 seconds is 1'000'000'000 ms, which still fits the int that
// poll() takes. `out` may have been changed even when the answer is false.
bool number(const std::string& s, long& out, long least)
{
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out >= least && out <= 1'000'000;
}

// A relative path in either variable is passed over, so the state does not depend on the directory
// the program was started in. Empty when neither serves; open_store() turns that into an error.
std::string default_state()
{
    if (const char* s = std::getenv("XDG_STATE_HOME"); s && s[0] == '/')
        return std::string(s) + "/pengorm-server";
    if (const char* h = std::getenv("HOME"); h && h[0] == '/')
        return std::string(h) + "/.local/state/pengorm-server";
    return {};
}

// Returns the reason for a refusal, or nothing when the command line is accepted; `o` may be
// partly filled after a refusal. An option given twice keeps its last value.
std::optional<std::string> parse(int argc, char** argv, Options& o)
{
    int i = 1;
    // A command counts only as the first argument; after an option the same word is an unexpected
    // argument, or an id for remove.
    if (i < argc && (std::string(argv[i]) == "list" || std::string(argv[i]) == "remove"))
        o.command = argv[i++];
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (!a.starts_with("--")) {
            if (o.command != "remove")
                return "unexpected " + a;
            o.ids.push_back(a);
            continue;
        }
        if (i + 1 >= argc)
            return a + " needs a value";
        // The next argument is taken as the value whatever it looks like: "--site --data" sets the
        // site to "--data".
        const std::string v = argv[++i];
        const struct {
            const char* name;
            long* value;
            long least;
        } numbers[] = {{"--workers", &o.workers, 0},          {"--queue", &o.queue, 0},
                       {"--games-per-minute", &o.games_per_minute, 1}, {"--read-timeout", &o.read_timeout, 1},
                       {"--write-timeout", &o.write_timeout, 1}, {"--connections", &o.connections, 1}};
        bool known = false;
        for (const auto& n : numbers)
            if (a == n.name) {
                if (!number(v, *n.value, n.least))
                    return a + " takes a number from " + std::to_string(n.least);
                known = true;
            }
        if (known)
            continue;
        if (a == "--listen") {
            // The last colon splits host from port, so a host may hold colons itself: "::1:8080"
            // gives "::1" and 8080.
            const auto colon = v.rfind(':');
            long port = -1;
            // number() lets through values up to 1'000'000, hence the separate bound for a port.
            // Port 0 is accepted and leaves the choice to the system.
            if (colon == std::string::npos || !number(v.substr(colon + 1), port, 0) || port > 65535)
                return std::string("--listen takes HOST:PORT");
            o.host = v.substr(0, colon);
            o.port = static_cast<int>(port);
        } else if (a == "--data") {
            o.data = v;
        } else if (a == "--site") {
            o.site = v;
        } else if (a == "--state") {
            o.state = v;
        } else if (a == "--postgres") {
            o.postgres = v;
        } else {
            return "unknown option " + a;
        }
    }
    if (o.command == "remove" && o.ids.empty())
        return std::string("remove needs the id of a game");
    return std::nullopt;
}

// --postgres wins when --state is given as well. The state directory is worked out only for
// SQLite, so PostgreSQL needs neither HOME nor XDG_STATE_HOME.
std::unique_ptr<server::Store> open_store(const Options& o)
{
    if (!o.postgres.empty())
        return server::open_postgres(o.postgres);
    const std::string state = o.state.empty() ? default_state() : o.state;
    if (state.empty())
        throw server::StoreError("no state directory: give --state, or set XDG_STATE_HOME or HOME");
    return server::open_sqlite(state);
}

int list(server::Store& store)
{
    for (const server::Placed& p : store.all())
        std::printf("%s\t%s\t%ld\t%d\t%s\n", p.game.id.c_str(), p.game.level.c_str(), p.rank, p.game.score,
                    p.game.player.c_str());
    return 0;
}

// An id that isn't found doesn't stop the rest: each is tried, and the status is 1 if one or more
// were missing.
int remove(server::Store& store, const std::vector<std::string>& ids)
{
    int status = 0;
    for (const std::string& id : ids) {
        if (store.remove(id)) {
            std::printf("removed %s\n", id.c_str());
        } else {
            std::fprintf(stderr, "pengorm-server: no game %s\n", id.c_str());
            status = 1;
        }
    }
    return status;
}

int serve(const Options& o, server::Store& store)
{
    std::string data = o.data;
    if (data.empty()) {
        const app::DataDir found = app::find_data_dir(app::data_dir_candidates());
        if (!found.error.empty())
            return refuse(found.error + " (give --data DIR)");
        // The directory found is kept in `data`, since Board checks replays on it later; one given
        // with --data is tried alone, with no fallback to the usual places.
        data = found.dir.string();
    } else if (const app::DataDir found = app::find_data_dir({data}); !found.error.empty()) {
        return refuse(found.error);
    }

    // The signals are taken by one thread, that stops the server; the others never see them.
    sigset_t stops;
    // A new thread inherits the signal mask, so the block has to come before the pool, the server
    // and the stopper start theirs. A thread started earlier with the signals unblocked could take
    // a SIGTERM, and its default action would end the process with requests in flight.
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    signal(SIGPIPE, SIG_IGN);

    // The order of these locals matters: Board holds references to the store and the pool, and the
    // server one to the board, so they are destroyed in reverse, the server first.
    server::Pool pool(static_cast<std::size_t>(o.workers), static_cast<std::size_t>(o.queue));
    server::Limits limits;
    limits.games_per_minute = static_cast<int>(o.games_per_minute);
    std::unique_ptr<server::Board> board;
    try {
        board = std::make_unique<server::Board>(data, o.site, store, pool, limits);
    } catch (const std::exception& e) {
        return refuse(e.what());
    }
    server::HttpLimits http;
    http.read_timeout = std::chrono::seconds(o.read_timeout);
    http.write_timeout = std::chrono::seconds(o.write_timeout);
    http.connection_threads = static_cast<std::size_t>(o.connections);
    http.waiting_connections = static_cast<std::size_t>(o.connections) * 2;
    server::HttpServer srv(*board, http);

    int port = o.port;
    if (port == 0)
        port = srv.bind_to_any_port(o.host);
    else if (!srv.bind_to_port(o.host, port))
        port = -1;
    // Both ways of binding come together here: a failure leaves -1, and success the real port,
    // also when 0 was asked for.
    if (port <= 0)
        return refuse("cannot listen on " + o.host + ":" + std::to_string(o.port));

    std::atomic<bool> signalled = false;
    // sigwait() takes the blocked signal as an ordinary return, so stop() runs in a normal thread
    // and not in a signal handler, where locks and most library calls are not allowed.
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stops, &sig);
        signalled = true;
        srv.stop();
    });
    std::printf("pengorm-server: the board on http://%s:%d/ (data %s, %s)\n", o.host.c_str(), port, data.c_str(),
                o.site.empty() ? "no page" : ("the page from " + o.site).c_str());
    // Stdout to a pipe or a file is buffered in full; without the flush, a program waiting for
    // this line to learn the port would not see it while the server runs.
    std::fflush(stdout);
    // Blocks until stop() is called or listening fails.
    const bool ok = srv.listen_after_bind();
    // Without this, join() would wait for a signal that may not come. The stopper is sent the
    // SIGTERM it waits for, then calls stop() on a server that has already ended.
    if (!signalled)
        pthread_kill(stopper.native_handle(), SIGTERM);  // listen ended on its own: the signal thread ends too
    stopper.join();
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    // Handled before parse(), which would refuse a lone "--help" as an option without its value.
    if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (auto why = parse(argc, argv, o)) {
        refuse(*why);
        std::fputs(usage, stderr);
        return 2;
    }
    try {
        auto store = open_store(o);
        if (o.command == "list")
            return list(*store);
        if (o.command == "remove")
            return remove(*store, o.ids);
        return serve(o, *store);
    } catch (const server::StoreError& e) {
        std::fprintf(stderr, "pengorm-server: %s\n", e.what());
        return 1;
    }
}
