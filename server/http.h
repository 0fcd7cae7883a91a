// The board on HTTP: cpp-httplib's parsing and answers around Board, with a
// deadline on each whole request (a client sending a byte a second is cut off
// at it, not kept as long as each byte comes within a read timeout), bounded
// connections, headers and bodies, and the same path for request bytes held in
// memory (the fuzzer, the tests).
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

#include "server/board.h"

namespace server {

struct HttpLimits {
    std::chrono::milliseconds read_timeout{10'000};  // a whole request's head and body
    std::chrono::milliseconds write_timeout{10'000};  // each write of the answer
    std::chrono::milliseconds keep_alive{5'000};      // between requests on one connection
    std::size_t connection_threads = 32;               // connections served at once
    std::size_t waiting_connections = 64;              // beyond those, waiting; more are turned away
};

class HttpServer final : public httplib::Server {
public:
    HttpServer(Board& board, HttpLimits limits);
    ~HttpServer() override;

    // One connection's bytes as a client sent them: what the server answers.
    std::string serve_bytes(std::string_view request);

private:
    bool process_and_close_socket(socket_t sock) override;
    // stop() was called: the listening socket is closed (is_running stays true until every connection is done).
    bool stopping() const { return svr_sock_ == INVALID_SOCKET; }

    Board& board_;
    HttpLimits limits_;
    std::string busy_;  // the answer to a connection turned away
};

}  // namespace server
