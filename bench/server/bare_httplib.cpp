// bare-httplib SIZE [THREADS [nodelay]]: the board's benchmark's yardstick,
// cpp-httplib at its minimum: one body of SIZE bytes held in memory, served at
// /file as JSON by THREADS threads (default 64) on a free port of 127.0.0.1,
// which it prints. With nodelay, its sockets send at once (TCP_NODELAY), which
// the library's default leaves off. SIGTERM ends it.
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: bare-httplib SIZE [THREADS]\n", stderr);
        return 2;
    }
    const std::string body(std::stoul(argv[1]), ' ');
    const std::size_t threads = argc > 2 ? std::stoul(argv[2]) : 64;
    httplib::Server server;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    if (argc > 3 && std::string(argv[3]) == "nodelay")
        server.set_socket_options([](socket_t sock) {
            httplib::default_socket_options(sock);
            const int on = 1;
            setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        });
    server.Get("/file",
               [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "application/json"); });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return 1;
    std::printf("%d\n", port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
