// The board's server from a connection's bytes to its answers, through
// cpp-httplib's parsing and the board's handler, on a store of its own: every
// answer is whole HTTP with the security headers, and none is a 500 (a throw
// that got out of the handler).
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/input.h"
#include "server/board.h"
#include "server/http.h"

namespace {

struct Board {
    std::filesystem::path state;
    std::unique_ptr<server::Store> store;
    server::Pool pool{1, 1};
    std::unique_ptr<server::Board> board;
    std::unique_ptr<server::HttpServer> http;

    Board()
    {
        std::string t = (std::filesystem::temp_directory_path() / "pengorm-fuzz-server-XXXXXX").string();
        state = ::mkdtemp(t.data());
        store = server::open_sqlite(state.string());
        server::Limits limits;
        limits.games_per_minute = 1'000'000;  // every input is from one address
        board = std::make_unique<server::Board>(PENGORM_BUILD_DATA_DIR, "", *store, pool, limits);
        http = std::make_unique<server::HttpServer>(*board, server::HttpLimits{});
    }
    ~Board()
    {
        std::error_code ec;
        std::filesystem::remove_all(state, ec);
    }
};

Board& the_board()
{
    static Board b;
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::string out = the_board().http->serve_bytes(in);
    // An answer to HEAD has a length but no body: where such a one ends is not
    // known here, so only the first answer is read then.
    const bool heads = in.find("HEAD") != std::string_view::npos;
    for (std::size_t at = 0; at < out.size();) {
        const std::string_view rest = std::string_view(out).substr(at);
        if (!rest.starts_with("HTTP/1.1 ") || rest.size() < 12)
            fuzz::finding("an answer that is not HTTP/1.1");
        if (rest[9] == '5' && rest.substr(9, 3) != "503")
            fuzz::finding("a server error");
        const std::size_t head_end = rest.find("\r\n\r\n");
        if (head_end == std::string_view::npos)
            fuzz::finding("an answer's head without its end");
        const std::string_view head = rest.substr(0, head_end);
        if (head.find("\r\nContent-Security-Policy: ") == std::string_view::npos ||
            head.find("\r\nX-Content-Type-Options: nosniff") == std::string_view::npos)
            fuzz::finding("an answer without the security headers");
        std::size_t length = 0;
        if (const std::size_t l = head.find("\r\nContent-Length: "); l != std::string_view::npos)
            length = std::strtoul(std::string(head.substr(l + 18, 12)).c_str(), nullptr, 10);
        at += head_end + 4 + length;
        if (heads)
            break;
    }
    return 0;
}
