#include "server/http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace server {

namespace {

using Clock = std::chrono::steady_clock;

int ms_until(Clock::time_point t)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

bool wait_for(int fd, short events, int ms)
{
    pollfd p{fd, events, 0};
    int n;
    do {
        n = ::poll(&p, 1, ms);
    } while (n < 0 && errno == EINTR);
    return n > 0;
}

void address_of(int fd, bool peer, std::string& ip, int& port)
{
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if ((peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len)
              : ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len)) != 0)
        return;
    char text[INET6_ADDRSTRLEN] = "";
    if (a.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&a);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(&a);
        ::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
        port = ntohs(in->sin6_port);
    }
    ip = text;
}

// The head of each request, its request line and header lines, is at most
// max_head_bytes all told (cpp-httplib bounds each line, not their count): a
// stream reading more of a head fails from then on: the request is answered 400
// and the connection ends.
inline constexpr std::size_t max_head_bytes = 64 * 1024;

class HeadLimit {
public:
    void next_request()
    {
        if (tripped_)
            return;
        in_head_ = true;
        seen_ = 0;
        matched_ = 0;
    }
    // Bytes just read; false when the head has grown past its limit.
    bool read(const char* p, std::size_t n)
    {
        static constexpr char end[] = "\r\n\r\n";
        if (tripped_)
            return false;
        for (std::size_t i = 0; i < n && in_head_; ++i) {
            matched_ = p[i] == end[matched_] ? matched_ + 1 : (p[i] == '\r' ? 1 : 0);
            if (++seen_ > max_head_bytes) {
                tripped_ = true;
                return false;
            }
            if (matched_ == 4)
                in_head_ = false;  // the rest is the body's
        }
        return true;
    }

private:
    bool tripped_ = false;
    bool in_head_ = true;
    std::size_t seen_ = 0;
    std::size_t matched_ = 0;
};

// A socket whose reads all end by one deadline, the request's.
class DeadlineStream final : public httplib::Stream {
public:
    DeadlineStream(int fd, std::chrono::milliseconds write_timeout) : fd_(fd), write_timeout_(write_timeout) {}
    void read_until(Clock::time_point deadline)
    {
        deadline_ = deadline;
        head_.next_request();
    }

    bool is_readable() const override { return wait_for(fd_, POLLIN, ms_until(deadline_)); }
    bool is_writable() const override { return wait_for(fd_, POLLOUT, static_cast<int>(write_timeout_.count())); }
    ssize_t read(char* ptr, size_t size) override
    {
        if (!is_readable())
            return -1;  // the deadline passed: the connection ends
        ssize_t n;
        do {
            n = ::recv(fd_, ptr, size, 0);
        } while (n < 0 && errno == EINTR);
        if (n > 0 && !head_.read(ptr, static_cast<std::size_t>(n)))
            return -1;
        return n;
    }
    ssize_t write(const char* ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        ssize_t n;
        do {
            n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { address_of(fd_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address_of(fd_, false, ip, port); }
    socket_t socket() const override { return fd_; }

private:
    int fd_;
    std::chrono::milliseconds write_timeout_;
    Clock::time_point deadline_{};
    HeadLimit head_;
};

// Request bytes in memory; the answer collected.
class MemoryStream final : public httplib::Stream {
public:
    explicit MemoryStream(std::string_view in) : in_(in) {}
    std::string out;
    void next_request() { head_.next_request(); }

    bool is_readable() const override { return at_ < in_.size(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override
    {
        const std::size_t n = std::min(size, in_.size() - at_);
        std::copy_n(in_.data() + at_, n, ptr);
        at_ += n;
        if (!head_.read(ptr, n))
            return -1;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override
    {
        out.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ip = "192.0.2.1";  // an address of the documentation's range
        port = 40000;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        ip = "127.0.0.1";
        port = 8080;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

private:
    std::string_view in_;
    std::size_t at_ = 0;
    HeadLimit head_;
};

// Connections served by a fixed set of threads; a bounded number wait for one.
// One past that is answered 503 at once by the accepting thread and closed.
thread_local bool turn_away = false;
// The request was answered before its body was read: the connection ends after it.
thread_local bool answered_early = false;

// After an answer that left a body unread: the answer is sent whole, then what
// the client still sends is read and dropped a while, so that closing does not
// reset the connection before the client has read the answer.
void linger(int fd)
{
    ::shutdown(fd, SHUT_WR);
    const auto until = Clock::now() + std::chrono::seconds(2);
    std::size_t dropped = 0;
    char buffer[65536];
    while (dropped < (8u << 20) && wait_for(fd, POLLIN, ms_until(until))) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        dropped += static_cast<std::size_t>(n);
    }
}

class ConnectionQueue final : public httplib::TaskQueue {
public:
    ConnectionQueue(std::size_t threads, std::size_t waiting) : waiting_(waiting)
    {
        for (std::size_t i = 0; i < threads; ++i)
            threads_.emplace_back([this] { work(); });
    }
    ~ConnectionQueue() override { shutdown(); }

    void enqueue(std::function<void()> fn) override
    {
        {
            std::lock_guard lock(mutex_);
            if (jobs_.size() + running_ < threads_.size() + waiting_) {
                jobs_.push_back(std::move(fn));
                ready_.notify_one();
                return;
            }
        }
        turn_away = true;
        fn();
        turn_away = false;
    }

    void shutdown() override
    {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            stopping_ = true;
        }
        ready_.notify_all();
        for (auto& t : threads_)
            t.join();
    }

private:
    void work()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty())
                    return;  // stopping, and every connection taken has been served
                job = std::move(jobs_.front());
                jobs_.pop_front();
                ++running_;
            }
            job();
            std::lock_guard lock(mutex_);
            --running_;
        }
    }

    std::size_t waiting_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace

HttpServer::HttpServer(Board& board, HttpLimits limits) : board_(board), limits_(limits)
{
    new_task_queue = [limits] { return new ConnectionQueue(limits.connection_threads, limits.waiting_connections); };
    set_payload_max_length(board.max_body());  // a chunked body too
    set_default_headers(board.security_headers());
    busy_ = "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 5\r\nContent-Length: 0\r\nConnection: close\r\n";
    for (const auto& [name, value] : board.security_headers())
        busy_ += name + ": " + value + "\r\n";
    busy_ += "\r\n";
    set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        answered_early = board_.refuse_early(req, res);
        return answered_early ? HandlerResponse::Handled : HandlerResponse::Unhandled;
    });
    auto handle = [this](const httplib::Request& req, httplib::Response& res) { board_.handle(req, res); };
    Get(".*", handle);
    Post(".*", handle);
    Put(".*", handle);
    Delete(".*", handle);
    Patch(".*", handle);
    set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            std::fprintf(stderr, "pengorm-server: %s\n", x.what());
        } catch (...) {
        }
        res.status = 500;
        res.set_content("{\"error\":\"the server failed on this request\"}", "application/json");
    });
}

HttpServer::~HttpServer() = default;

bool HttpServer::process_and_close_socket(socket_t sock)
{
    // Each answer goes out at once: the library leaves Nagle's wait on, which holds
    // an answer's second small write until the first is acknowledged (about 40 ms).
    const int on = 1;
    (void)::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    bool ok = false;
    if (turn_away) {
        // Too many connections: a short answer, not a wait.
        if (wait_for(sock, POLLOUT, 100))
            (void)::send(sock, busy_.data(), busy_.size(), MSG_NOSIGNAL);
    } else {
        DeadlineStream stream(sock, limits_.write_timeout);
        for (std::size_t served = 0; served < keep_alive_max_count_; ++served) {
            if (served > 0) {
                // Between requests: wait for the next one a while, looking out for the server's stop.
                // A request already sent when the stop came is still served.
                const auto until = Clock::now() + limits_.keep_alive;
                bool next = false;
                for (;;) {
                    const bool running = !stopping();
                    next = wait_for(sock, POLLIN, running ? std::min(100, ms_until(until)) : 0);
                    if (next || !running || Clock::now() >= until)
                        break;
                }
                if (!next)
                    break;
            }
            stream.read_until(Clock::now() + limits_.read_timeout);
            bool closed = false;
            const bool last = served + 1 == keep_alive_max_count_ || stopping();
            answered_early = false;
            ok = process_request(stream, last, closed, [](httplib::Request&) {});
            if (answered_early) {
                linger(sock);
                break;
            }
            if (!ok || closed)
                break;
        }
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

std::string HttpServer::serve_bytes(std::string_view request)
{
    MemoryStream stream(request);
    // Requests one after another, as on a kept-alive connection, until the bytes end.
    for (int served = 0; served < 16 && stream.is_readable(); ++served) {
        stream.next_request();
        bool closed = false;
        if (!process_request(stream, false, closed, [](httplib::Request&) {}) || closed)
            break;
    }
    return std::move(stream.out);
}

}  // namespace server
