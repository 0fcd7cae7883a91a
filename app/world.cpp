// The board's client over libcurl. Everything the board answers is checked
// before it is shown: its size, its JSON, its types; names go to the terminal
// with their control characters replaced. libcurl is loaded at the first
// request, not with the game: it and the TLS and other libraries it brings are
// several MiB resident, which a game that sends nothing, or sends only once
// its window is gone, need not hold while it plays.
#include "app/world.h"

#include <dlfcn.h>

#include <curl/curl.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "replay/session.h"

namespace app {

const bool world_built = true;

namespace {

constexpr long connect_timeout_ms = 5'000;
constexpr long total_timeout_ms = 60'000;  // the board re-plays the game before it answers
constexpr std::size_t max_answer_bytes = 1u << 20;
constexpr const char* garbled = "its answer is not the board's";

struct Answer {
    long status = 0;  // 0: no answer; `error` says why
    std::string body;
    std::string error;
};

std::size_t take(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* body = static_cast<std::string*>(user);
    const std::size_t n = size * count;
    if (body->size() + n > max_answer_bytes)
        return 0;  // curl stops with a write error
    body->append(data, n);
    return n;
}

// The part of libcurl the client uses, from the library the game was built
// against (its soname), or why it could not be loaded.
struct Curl {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_escape) easy_escape = nullptr;
    decltype(&::curl_free) free = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    std::string error;  // empty: loaded and started
};

const Curl& curl_library()
{
    static const Curl loaded = [] {
        Curl c;
        void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);  // never closed: it is ours till the end
        if (!library) {
            c.error = std::string("libcurl could not be loaded: ") + ::dlerror();
            return c;
        }
        bool all = true;
        auto take = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, name));
            all = all && function;
        };
        take(c.global_init, "curl_global_init");
        take(c.easy_init, "curl_easy_init");
        take(c.easy_setopt, "curl_easy_setopt");
        take(c.easy_perform, "curl_easy_perform");
        take(c.easy_getinfo, "curl_easy_getinfo");
        take(c.easy_strerror, "curl_easy_strerror");
        take(c.easy_cleanup, "curl_easy_cleanup");
        take(c.easy_escape, "curl_easy_escape");
        take(c.free, "curl_free");
        take(c.slist_append, "curl_slist_append");
        take(c.slist_free_all, "curl_slist_free_all");
        if (!all)
            c.error = "libcurl could not be loaded: it lacks a function of its own";
        else if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            c.error = "libcurl could not start";
        return c;
    }();
    return loaded;
}

// One request: a GET, or a POST of `body` when there is one.
Answer request(const std::string& url, const std::vector<std::uint8_t>* body)
{
    const Curl& lib = curl_library();
    Answer a;
    if (!lib.error.empty()) {
        a.error = lib.error;
        return a;
    }
    CURL* curl = lib.easy_init();
    if (!curl) {
        a.error = "libcurl could not start";
        return a;
    }
    char error[CURL_ERROR_SIZE] = "";
    curl_slist* headers = lib.slist_append(nullptr, "Content-Type: application/octet-stream");
    lib.easy_setopt(curl, CURLOPT_URL, url.c_str());
    lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connect_timeout_ms);
    lib.easy_setopt(curl, CURLOPT_TIMEOUT_MS, total_timeout_ms);
    lib.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_answer_bytes));
    lib.easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    lib.easy_setopt(curl, CURLOPT_USERAGENT, "pengorm/" PENGORM_VERSION);
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, take);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, &a.body);
    if (body) {
        lib.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        lib.easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
        lib.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }
    const CURLcode done = lib.easy_perform(curl);
    if (done == CURLE_OK) {
        lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &a.status);
    } else if (done == CURLE_WRITE_ERROR || done == CURLE_FILESIZE_EXCEEDED) {
        a.error = "its answer is over " + std::to_string(max_answer_bytes >> 20) + " MiB";
    } else {
        a.error = error[0] ? error : lib.easy_strerror(done);
    }
    lib.slist_free_all(headers);
    lib.easy_cleanup(curl);
    return a;
}

std::string without_slash(std::string board)
{
    while (!board.empty() && board.back() == '/')
        board.pop_back();
    return board;
}

// `s` as a URL's query value; nothing when libcurl is not there (the request says why).
std::string escaped(const std::string& s)
{
    const Curl& lib = curl_library();
    if (!lib.error.empty())
        return {};
    char* e = lib.easy_escape(nullptr, s.c_str(), static_cast<int>(s.size()));
    std::string out = e ? e : "";
    lib.free(e);
    return out;
}

// What the board says as text fit for one line of a terminal.
std::string printable(const std::string& s)
{
    std::string out;
    for (const char c : s.substr(0, 200))
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return out;
}

std::optional<nlohmann::json> json_of(const Answer& a)
{
    nlohmann::json j = nlohmann::json::parse(a.body, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    return j;
}

// Why an answer is not the one hoped for, in the board's words when it gave some.
std::string refusal(const Answer& a)
{
    if (a.status == 0)
        return "cannot reach it: " + a.error;
    const auto j = json_of(a);
    if (j && j->contains("error") && (*j)["error"].is_string())
        return printable((*j)["error"].get<std::string>());
    return "it answered " + std::to_string(a.status);
}

bool is_integer(const nlohmann::json& j, const char* key) { return j.contains(key) && j[key].is_number_integer(); }

int not_sent(const std::string& board, const std::string& why)
{
    std::fprintf(stderr, "pengorm: not sent to the world board %s: %s\n", board.c_str(), why.c_str());
    return 1;
}

}  // namespace

int send_to_world(const std::string& board, const std::string& player, const std::vector<std::uint8_t>& replay,
                  const std::string& data_dir)
{
    const std::string url = without_slash(board) + "/api/games?player=" + escaped(player);
    Answer a = request(url, &replay);
    if (a.status == 422 && refusal(a).starts_with("played on other data")) {
        // a board keeps the shipped data only: this game carries its own
        const replay::Embedded carried = replay::with_data(replay, data_dir);
        if (carried.bytes.empty())
            return not_sent(board, carried.error);
        a = request(url, &carried.bytes);
    }
    if (a.status != 200 && a.status != 201)
        return not_sent(board, refusal(a));
    const auto j = json_of(a);
    if (!j || !is_integer(*j, "rank") || !is_integer(*j, "score"))
        return not_sent(board, garbled);
    std::printf("world board: rank %lld, score %lld%s\n", (*j)["rank"].get<long long>(), (*j)["score"].get<long long>(),
                a.status == 200 ? " (sent before)" : "");
    std::fflush(stdout);
    return 0;
}

int print_world(const std::string& board, const std::string& level, std::FILE* out)
{
    auto cannot = [&](const std::string& why) {
        std::fprintf(stderr, "pengorm: the world board %s: %s\n", board.c_str(), why.c_str());
        return 1;
    };
    const Answer a = request(without_slash(board) + "/api/levels/" + level + "/best?limit=10", nullptr);
    if (a.status != 200)
        return cannot(refusal(a));
    const auto j = json_of(a);
    if (!j || !j->contains("best") || !(*j)["best"].is_array())
        return cannot(garbled);
    for (const nlohmann::json& game : (*j)["best"]) {
        if (!game.is_object() || !is_integer(game, "rank") || !is_integer(game, "score") || !game.contains("player") ||
            !game["player"].is_string() || !game.contains("date") || !game["date"].is_string())
            return cannot(garbled);
        std::fprintf(out, "%2lld  %5lld  %s  %s\n", game["rank"].get<long long>(), game["score"].get<long long>(),
                     printable(game["date"].get<std::string>()).c_str(),
                     printable(game["player"].get<std::string>()).c_str());
    }
    return 0;
}

}  // namespace app
