// The board's handler through cpp-httplib's own parsing, without sockets: the
// round trip on the SQLite store, every refusal with its status and line, the
// limits (rate, queue, size), the page's files and the headers on every answer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "replay/replay.h"
#include "replays.h"
#include "server/board.h"
#include "server/http.h"
#include "server/store.h"

namespace {

namespace fs = std::filesystem;

const std::string data_dir = PENGORM_BUILD_DATA_DIR;

struct Answer {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

// The first answer in `raw`.
Answer parse(const std::string& raw)
{
    // Without a complete head the answer keeps status 0, which no expected status equals.
    Answer a;
    const std::size_t head_end = raw.find("\r\n\r\n");
    if (head_end == std::string::npos)
        return a;
    std::istringstream head(raw.substr(0, head_end));
    std::string line;
    std::getline(head, line);
    // "HTTP/1.1 " is nine characters, so the three digits of the status start at index 9.
    a.status = std::stoi(line.substr(9, 3));
    while (std::getline(head, line)) {
        // getline() splits at the LF and leaves the CR on the line.
        if (line.ends_with('\r'))
            line.pop_back();
        const std::size_t colon = line.find(':');
        std::string name = line.substr(0, colon);
        // Header names are case-insensitive in HTTP; lower case lets the tests look them up by one
        // spelling.
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Skips the colon and the one space after it. A header sent twice keeps its last value.
        a.headers[name] = line.substr(colon + 2);
    }
    // Only the declared length is taken, so bytes of a following answer stay out of the body. With
    // no Content-Length the body is empty.
    const std::size_t length = a.headers.count("content-length") ? std::stoul(a.headers["content-length"]) : 0;
    a.body = raw.substr(head_end + 4, length);
    return a;
}

// Built from the range of bytes, so zero bytes inside a replay are kept.
std::string text(const replays::Bytes& b) { return {b.begin(), b.end()}; }

// A temporary directory of the test's own.
struct TempDir {
    fs::path path;
    TempDir()
    {
        // mkdtemp() writes the unique name over the six X's in place, which is why it gets a
        // writable string and not a literal.
        std::string t = (fs::temp_directory_path() / "pengorm-server-test-XXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

// A board on a fresh store in a directory of its own, driven by raw request bytes and a clock that
// moves only when a test moves it. A test must call start() before any request, since the store,
// pool, board and server are null until then.
class BoardTest : public testing::Test {
protected:
    // Limits, queue length and site are chosen per test. The clock is passed as a lambda reading
    // now_us through this, so a test can change the time after the board is built.
    void start(server::Limits limits = {}, std::size_t queue = 8, const std::string& site = {})
    {
        store = server::open_sqlite((dir.path / "state").string());
        pool = std::make_unique<server::Pool>(2, queue);
        board = std::make_unique<server::Board>(data_dir, site, *store, *pool, limits, [this] { return now_us; });
        http = std::make_unique<server::HttpServer>(*board, server::HttpLimits{});
    }

    Answer request(const std::string& raw) { return parse(http->serve_bytes(raw)); }
    // Each extra header must bring its own CR LF, because the blank line that ends the head
    // follows directly.
    Answer get(const std::string& path, const std::string& headers = "")
    {
        return request("GET " + path + " HTTP/1.1\r\nHost: board\r\n" + headers + "\r\n");
    }
    // The player goes into the query as it stands, so a name outside plain ASCII must come
    // percent-encoded, as in "a%E2%80%AEb". Content-Length is the true size of the replay.
    Answer post(const replays::Bytes& replay, const std::string& player = "ann")
    {
        return request("POST /api/games?player=" + player + " HTTP/1.1\r\nHost: board\r\n"
                       "Content-Type: application/octet-stream\r\nContent-Length: " + std::to_string(replay.size()) +
                       "\r\n\r\n" + text(replay));
    }
    static std::string error_of(const Answer& a) { return nlohmann_error(a.body); }
    static std::string nlohmann_error(const std::string& body)
    {
        // Takes off the ten characters of the key and the closing quote and brace: {"error":"the
        // name is empty"} gives: the name is empty. Escapes in the JSON are not undone, and a body
        // of another shape comes back whole, so a failed expectation shows it.
        const std::string key = "{\"error\":\"";
        return body.starts_with(key) ? body.substr(key.size(), body.size() - key.size() - 2) : body;
    }

    // Members are destroyed in reverse order: the server, board, pool and store go first and this
    // directory last, so the database's files are not removed while the store still exists.
    TempDir dir;
    // Microseconds since 1970: 1,700,000,000 seconds, which is 2023-11-14T22:13:20Z, the date the
    // ranking test expects of its first game.
    std::int64_t now_us = 1'700'000'000'000'000;
    std::unique_ptr<server::Store> store;
    std::unique_ptr<server::Pool> pool;
    std::unique_ptr<server::Board> board;
    std::unique_ptr<server::HttpServer> http;
};

// Three games of the greedy player, its score rising with its turns: 8, 5 and 7.
struct Games {
    replays::Bytes a = replays::game(data_dir, 11, 40), b = replays::game(data_dir, 12, 120),
                   c = replays::game(data_dir, 13, 400);
};

// The games are posted out of score order, 8, 5 and 7, so neither the order of arrival nor its
// reverse would pass for the ranking.
TEST_F(BoardTest, PostsWhatItsOwnRunScoredAndRanksTheBoardBestFirstTheOlderFirstOnATie)
{
    start();
    const Games g;
    const Answer a = post(g.a, "ann");
    // A second between posts gives each game its own date, on which the order of equal scores
    // depends.
    now_us += 1'000'000;
    const Answer b = post(g.b, "bo");
    now_us += 1'000'000;
    const Answer c = post(g.c, "cy");
    now_us += 1'000'000;
    ASSERT_EQ(a.status, 201) << a.body;
    ASSERT_EQ(b.status, 201) << b.body;
    ASSERT_EQ(c.status, 201) << c.body;
    const std::string level = nlohmann::json::parse(a.body)["level"];
    EXPECT_TRUE(server::is_level_name(level));
    EXPECT_EQ(nlohmann::json::parse(a.body)["score"], 8);
    // Ranks are those at the time of each post: bo is second here, third once cy's 7 arrives and
    // fourth after di's.
    EXPECT_EQ(nlohmann::json::parse(b.body)["rank"], 2);  // below a's 8
    EXPECT_EQ(nlohmann::json::parse(c.body)["rank"], 2);  // 7: between the two
    EXPECT_EQ(a.headers.at("location"), "/api/games/" + std::string(nlohmann::json::parse(a.body)["id"]));

    // An equal score later: below the older one.
    replays::Bytes again_c = replays::game(data_dir, 13, 400, true);  // the same game, its data inside: new bytes
    const Answer d = post(again_c, "di");
    ASSERT_EQ(d.status, 201) << d.body;
    // Ann's 8 and cy's older 7 stand above it, so an equal score does not share a rank.
    EXPECT_EQ(nlohmann::json::parse(d.body)["rank"], 3);

    const Answer best = get("/api/levels/" + level + "/best?limit=10");
    ASSERT_EQ(best.status, 200);
    const auto board_json = nlohmann::json::parse(best.body)["best"];
    std::vector<std::string> order;
    for (const auto& e : board_json)
        order.push_back(std::string(e["player"]) + " " + std::to_string(int(e["score"])) + " " +
                        std::to_string(int(e["rank"])));
    EXPECT_EQ(order, (std::vector<std::string>{"ann 8 1", "cy 7 2", "di 7 3", "bo 5 4"}));
    EXPECT_EQ(board_json[0]["date"], "2023-11-14T22:13:20Z");
    EXPECT_EQ(nlohmann::json::parse(get("/api/levels/" + level + "/best?limit=2").body)["best"].size(), 2u);

    // The same bytes again: the same game, whoever sends them.
    const Answer twice = post(g.a, "eve");
    // 200 and not 201: nothing new was stored.
    EXPECT_EQ(twice.status, 200);
    EXPECT_EQ(nlohmann::json::parse(twice.body)["id"], nlohmann::json::parse(a.body)["id"]);
    // Ann's, bo's, cy's and di's games; eve's post added none.
    EXPECT_EQ(store->all().size(), 4u);
    // The first sender keeps the game.
    EXPECT_EQ(store->find(nlohmann::json::parse(a.body)["id"])->game.player, "ann");
}

// The two games on other data are the same but for the data inside, so that alone decides between
// 201 and 422.
TEST_F(BoardTest, AReplayOfOtherDataIsPostedOnItsOwnBoardWhenItCarriesItRefusedWhenItOnlyNamesIt)
{
    start();
    const std::string scratch = (dir.path / "other").string();
    const Answer shipped = post(replays::game(data_dir, 11, 40));
    const Answer carried = post(replays::game_on_other_data(data_dir, scratch, 15, true));
    // Sent after the carried one on purpose of order: the level having been posted once does not
    // make up for a replay that only names it.
    const Answer named = post(replays::game_on_other_data(data_dir, scratch, 15, false));
    ASSERT_EQ(shipped.status, 201);
    ASSERT_EQ(carried.status, 201) << carried.body;
    const std::string level = nlohmann::json::parse(carried.body)["level"];
    // The picture is copied unchanged and only the CRs of the level are gone, yet that is enough
    // for a board of its own.
    EXPECT_NE(level, nlohmann::json::parse(shipped.body)["level"]);
    EXPECT_EQ(nlohmann::json::parse(carried.body)["rank"], 1);
    EXPECT_EQ(nlohmann::json::parse(get("/api/levels/" + level + "/best").body)["best"].size(), 1u);
    EXPECT_EQ(named.status, 422);
    // The line names the level file, since the picture still matches.
    EXPECT_TRUE(error_of(named).starts_with("played on other data: " + data_dir + "/tovkel02.dat")) << named.body;
}

TEST_F(BoardTest, GivesAReplayBackByteForByteCacheableForEver)
{
    start();
    const replays::Bytes bytes = replays::game(data_dir, 11, 40);
    const std::string id = nlohmann::json::parse(post(bytes).body)["id"];
    const Answer a = get("/api/games/" + id);
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.body, text(bytes));
    EXPECT_EQ(a.headers.at("etag"), "\"" + id + "\"");
    // 31,536,000 seconds are 365 days.
    EXPECT_EQ(a.headers.at("cache-control"), "public, max-age=31536000, immutable");
    // The id in quotes is the entity tag, so a client that already holds the replay is answered
    // without its body.
    EXPECT_EQ(get("/api/games/" + id, "If-None-Match: \"" + id + "\"\r\n").status, 304);
    // An id of the right form that no game has.
    EXPECT_EQ(get("/api/games/" + std::string(64, '0')).status, 404);
    // %2f is an encoded slash: a path that climbs out is answered like an unknown game.
    EXPECT_EQ(get("/api/games/..%2f..%2fetc").status, 404);
}

// One case of the table below: how to spoil a good replay or its player's name, and the answer
// that must follow.
struct Refusal {
    // Also the end of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    // Gets a finished game's bytes; a case about the name returns them unchanged, and some cases
    // ignore them.
    std::function<replays::Bytes(const replays::Bytes&)> make;
    // In the form the URL carries, percent-encoded where needed.
    std::string player;
    int status;
    const char* line;  // the start of the error's line
};

// Found by GoogleTest when it prints a parameter; without it a failure would show the struct's raw
// bytes.
void PrintTo(const Refusal& r, std::ostream* out) { *out << r.name; }

class Refusals : public BoardTest, public testing::WithParamInterface<Refusal> {};

// Each case runs on its own empty store, so the last check proves that the refused post left
// nothing behind.
TEST_P(Refusals, AnswerTheirStatusWithTheLineOfVerify)
{
    start();
    const Refusal& r = GetParam();
    const Answer a = post(r.make(replays::game(data_dir, 11, 40)), r.player);
    EXPECT_EQ(a.status, r.status) << a.body;
    EXPECT_TRUE(error_of(a).starts_with(r.line)) << error_of(a);
    EXPECT_TRUE(store->all().empty());
}

// Each line is matched as a prefix, which lets a case stop before a frame number or a length.
// score_changed and key_moved are encoded anew and so are well-formed files, while damaged flips
// one bit in the middle byte and leaves the rest alone. The size case is one byte over the limit
// and the only 413; the others are 422. The name cases send a good replay, so only the name can be
// at fault. %E2%80%AE is U+202E, the right-to-left override.
INSTANTIATE_TEST_SUITE_P(
    Board, Refusals,
    testing::Values(
        Refusal{"score_changed", replays::score_changed, "ann", 422,
                "the score differs: the game printed 'Your Score: 8', the replay holds 'Your Score: 99999'"},
        Refusal{"key_moved", replays::key_moved, "ann", 422, "the game "},
        Refusal{"truncated", replays::truncated, "ann", 422, "truncated replay file (it ends after "},
        Refusal{"damaged", [](replays::Bytes b) { b[b.size() / 2] ^= 1; return b; }, "ann", 422,
                "corrupt replay file"},
        Refusal{"other_version", replays::other_version, "ann", 422,
                "replay format version 2; this pengorm reads version 1"},
        Refusal{"unfinished", replays::unfinished, "ann", 422,
                "the replay is unfinished: its game was stopped at frame "},
        Refusal{"other_data_not_carried", replays::other_data, "ann", 422, "played on other data: "},
        Refusal{"not_a_replay", [](const replays::Bytes&) { return replays::Bytes(16, 'x'); }, "ann", 422,
                "not a replay file"},
        Refusal{"over_the_size_limit",
                [](const replays::Bytes&) { return replays::Bytes(replay::max_file_bytes + 1, 0); }, "ann", 413,
                "a replay is at most 7 MiB"},
        Refusal{"name_with_a_bidi_override", [](const replays::Bytes& b) { return b; }, "a%E2%80%AEb", 422,
                "the name holds a control or format character"},
        Refusal{"name_too_long", [](const replays::Bytes& b) { return b; }, std::string(21, 'x'), 422,
                "the name is longer than 20 characters"},
        Refusal{"name_empty", [](const replays::Bytes& b) { return b; }, "", 422, "the name is empty"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(BoardTest, RefusesABodyThatClaimsTooMuchBeforeReadingIt)
{
    start();
    // No body follows: an answer at all shows none was waited for.
    const Answer a = request("POST /api/games?player=ann HTTP/1.1\r\nHost: board\r\n"
                             "Content-Length: 1000000000000\r\n\r\n");
    EXPECT_EQ(a.status, 413);
    // The connection has to end, since body bytes arriving later would otherwise be read as the
    // next request.
    EXPECT_EQ(a.headers.at("connection"), "close");
    // The body is a single byte, so its type and not its size is what is refused.
    const Answer form = request("POST /api/games?player=ann HTTP/1.1\r\nHost: board\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 1\r\n\r\nx");
    EXPECT_EQ(form.status, 415);
}

TEST_F(BoardTest, AHeadOfTooManyLinesIsRefusedAndEndsTheConnection)
{
    start();
    // Each filler line is 1,014 or 1,015 bytes with its name and CR LF, so the number of lines
    // sets the size of the head.
    auto with_headers = [](int lines) {
        std::string r = "GET /api/levels/" + std::string(64, 'a') + "-" + std::string(64, 'b') + "/best HTTP/1.1\r\n";
        for (int i = 0; i < lines; ++i)
            r += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'f') + "\r\n";
        return r + "\r\n";
    };
    // Sixty lines and the request line come to about 61,000 bytes, below 65,536; seventy come to
    // about 71,000. The level has no games, but its name is well formed, so the answer is 200.
    EXPECT_EQ(request(with_headers(60)).status, 200);           // under 64 KiB
    // Over: one 400, and the rest of the connection's bytes go unread.
    const std::string over = http->serve_bytes(with_headers(70) + with_headers(1));
    EXPECT_EQ(parse(over).status, 400);
    // The search starts at index 1 to pass over the first status line; a second one would mean
    // that the request behind the refused head was answered.
    EXPECT_EQ(over.find("HTTP/1.1", 1), std::string::npos);
}

TEST_F(BoardTest, AnAddressSendingTooManyGamesWaitsOutItsMinute)
{
    server::Limits limits;
    // A limit of two keeps the test short: one post at 0 s, one at 20 s, and the third is over.
    limits.games_per_minute = 2;
    start(limits);
    const replays::Bytes bytes = replays::game(data_dir, 11, 40);
    EXPECT_EQ(post(bytes).status, 201);
    now_us += 20'000'000;
    // The same bytes again store nothing, yet the post counts towards the limit, or the next one
    // would not be refused.
    EXPECT_EQ(post(bytes).status, 200);
    const Answer refused = post(bytes);
    EXPECT_EQ(refused.status, 429);
    // The first post was at 0 s and it is now 20 s, so 60 - 20 = 40 seconds are left.
    EXPECT_EQ(refused.headers.at("retry-after"), "40");
    // The clock now stands at exactly 60 s, the moment that Retry-After promised.
    now_us += 40'000'000;
    EXPECT_EQ(post(bytes).status, 200);
}

TEST_F(BoardTest, AFullVerificationQueueAnswers503AtOnce)
{
    // With no queue the pool takes two jobs, one for each worker.
    start({}, 0);
    std::promise<void> release;
    // Shared, because both jobs wait on the same release and each lambda holds its own copy.
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::future<int>> busy;
    for (int i = 0; i < 2; ++i) {  // both workers held (or their jobs waiting: the same count)
        auto job = pool->submit<int>(std::function<int()>([released] {
            released.wait();
            return 0;
        }));
        // An empty result would mean the pool had refused the job, and then it would not be full
        // as the test needs.
        ASSERT_TRUE(job);
        busy.push_back(std::move(*job));
    }
    const replays::Bytes bytes = replays::game(data_dir, 11, 40);
    // Both jobs are still held here and are released only further down, so a post that waited for
    // room would hang the test.
    const Answer a = post(bytes);
    EXPECT_EQ(a.status, 503);
    EXPECT_EQ(a.headers.at("retry-after"), "5");
    release.set_value();
    // Waits for both jobs to end, so that the last post finds room.
    for (auto& f : busy)
        f.get();
    EXPECT_EQ(post(bytes).status, 201);
}

TEST_F(BoardTest, ServesThePageWithItsPolicyAndTheHeadersOnEveryAnswer)
{
    const fs::path site = dir.path / "site";
    fs::create_directories(site / "sub");
    // One inline style, one inline script and one script from a file: the policy needs a hash for
    // each of the first two, while 'self' covers the third. The hashes expected below are of the
    // exact text between the tags, so editing that text means new hashes. The unnamed stream
    // closes with the statement, which puts the file on disk before start().
    std::ofstream(site / "index.html") << "<html><style>p{margin:0}</style><script>start()</script>"
                                          "<script src=\"page.js\"></script></html>";
    std::ofstream(site / "page.js") << "let x = 1;\n";
    // The length is given because the literal begins with a zero byte, which would otherwise end
    // the string at once. The 4,096 equal bytes make the file compress well.
    const std::string wasm = std::string("\0asm", 4) + std::string(4096, 'w');
    std::ofstream(site / "sub" / "a.wasm", std::ios::binary) << wasm;
    start({}, 8, site.string());

    const Answer index = get("/");
    ASSERT_EQ(index.status, 200);
    EXPECT_EQ(index.headers.at("content-type"), "text/html; charset=utf-8");
    const std::string csp = index.headers.at("content-security-policy");
    EXPECT_NE(csp.find("script-src 'self' 'wasm-unsafe-eval' blob: 'sha256-DIm7WJS6ZKDYe5qFLPy+h4JFI9Bol5QmYC57mt3Fb00='"),
              std::string::npos) << csp;
    EXPECT_NE(csp.find("style-src 'self' 'sha256-QRQPRLGyxt3RJiKpYNjpkgHcmHU2PywsfL2e8oI0LQA='"), std::string::npos)
        << csp;
    // The tag is sent back just as it came, with any quotes it has.
    EXPECT_EQ(get("/", "If-None-Match: " + index.headers.at("etag") + "\r\n").status, 304);
    // Fetched twice, without and with Accept-Encoding: the first must be the file's own bytes, the
    // second packed.
    const Answer plain = get("/sub/a.wasm"), packed = get("/sub/a.wasm", "Accept-Encoding: gzip, br\r\n");
    EXPECT_EQ(plain.headers.at("content-type"), "application/wasm");
    EXPECT_EQ(plain.body, wasm);
    EXPECT_EQ(packed.headers.at("content-encoding"), "gzip");
    // The file is 4,100 bytes, so the packed body must be below 410.
    EXPECT_LT(packed.body.size(), wasm.size() / 10);
    EXPECT_TRUE(packed.body.starts_with("\x1f\x8b"));  // gzip's magic
    EXPECT_EQ(get("/page.js").body, "let x = 1;\n");

    // A mix of outcomes: pages found and not found, a path that climbs out of the site, a
    // malformed level, an empty post and an unknown method. Errors must carry the headers as well.
    for (const Answer& a : {index, get("/page.js"), get("/no-such-file"), get("/../CMakeLists.txt"),
                            get("/api/levels/nonsense/best"), post({}, "ann"), request("BREW / HTTP/1.1\r\n\r\n")}) {
        EXPECT_EQ(a.headers.count("content-security-policy"), 1u) << a.status;
        EXPECT_EQ(a.headers.at("x-content-type-options"), "nosniff") << a.status;
        EXPECT_EQ(a.headers.at("referrer-policy"), "no-referrer") << a.status;
    }
    EXPECT_EQ(get("/../CMakeLists.txt").status, 404);
}

// The limit of a best list must be a plain number within bounds: 0 and 101 are refused, and so are
// a sign, letters and an exponent, where a lenient parser would read "1e3" as 1.
TEST_F(BoardTest, TheBoardsLimitIsBounded)
{
    start();
    const std::string level = std::string(64, 'a') + "-" + std::string(64, 'b');
    // A level nobody has played is not an error.
    EXPECT_EQ(get("/api/levels/" + level + "/best").status, 200);
    for (const char* limit : {"0", "101", "ten", "-1", "1e3"})
        EXPECT_EQ(get("/api/levels/" + level + "/best?limit=" + limit).status, 400) << limit;
    // Upper case makes it no level name, so it is 404 and not an empty board.
    EXPECT_EQ(get("/api/levels/" + std::string(64, 'A') + "-" + std::string(64, 'b') + "/best").status, 404);
}

TEST_F(BoardTest, TheStoreRemovesAndListsByLevel)
{
    start();
    // The last two numbers are score and date: one and two tie at 3 points on L1, and two is the
    // older with 5 against 10.
    const server::Game one{std::string(64, '1'), "L1", "ann", 3, 10}, two{std::string(64, '2'), "L1", "bo", 3, 5},
        three{std::string(64, '3'), "L2", "cy", 1, 1};
    for (const auto& g : {one, two, three})
        EXPECT_TRUE(store->add(g, {1, 2, 3}).added);
    // The id alone decides: other bytes under a known id are not added, and the first bytes are
    // still there below.
    EXPECT_FALSE(store->add(one, {9}).added);
    // SQLite keeps this file beside the database while it is open in that mode, so the check must
    // run with the store open.
    EXPECT_TRUE(fs::exists(dir.path / "state" / "board.sqlite-wal"));  // in WAL mode
    EXPECT_EQ(store->replay(one.id), (replays::Bytes{1, 2, 3}));
    std::vector<std::string> listed;
    for (const auto& p : store->all())
        listed.push_back(p.game.player + " " + std::to_string(p.rank));
    // Ranks start anew on each level, so cy is first on L2 with a single point.
    EXPECT_EQ(listed, (std::vector<std::string>{"bo 1", "ann 2", "cy 1"}));  // the older of a tie first
    EXPECT_TRUE(store->remove(two.id));
    EXPECT_FALSE(store->remove(two.id));
    // The rank follows what is left: with two gone, one rises from 2 to 1.
    EXPECT_EQ(store->find(one.id)->rank, 1);
}

}  // namespace
