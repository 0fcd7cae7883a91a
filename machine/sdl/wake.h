// The game thread's sleep, which input, a close and a signal end early; and the
// program's end at once. Each host brings its own (wake_posix.cpp, wake_windows.cpp).
#pragma once

#include <cstdint>
#include <memory>

namespace machine::sdl {

class Wake {
public:
    Wake();
    ~Wake();
    Wake(const Wake&) = delete;
    Wake& operator=(const Wake&) = delete;

    // Any thread, or a signal handler (async-signal-safe): the sleep under way, or the next, ends.
    void post();

    // Sleeps until the monotonic clock (machine::monotonic_ns) reads deadline_ns, or a
    // post; one post ends one sleep, however many came.
    void sleep_until(std::int64_t deadline_ns);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Ends the program with this status at once, from any thread or a signal handler.
[[noreturn]] void end_now(int status);

}  // namespace machine::sdl
