// The sleep on a POSIX semaphore (sem_post is async-signal-safe), on CLOCK_MONOTONIC.
#include "machine/sdl/wake.h"

#include <semaphore.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace machine::sdl {

struct Wake::State {
    sem_t semaphore{};
};

Wake::Wake() : state_(std::make_unique<State>()) { sem_init(&state_->semaphore, 0, 0); }

Wake::~Wake() { sem_destroy(&state_->semaphore); }

void Wake::post() { sem_post(&state_->semaphore); }

void Wake::sleep_until(std::int64_t deadline_ns)
{
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadline_ns / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(deadline_ns % 1'000'000'000);
    while (sem_clockwait(&state_->semaphore, CLOCK_MONOTONIC, &ts) != 0 && errno == EINTR) {
    }
    while (sem_trywait(&state_->semaphore) == 0) {
    }  // one wake-up ends one sleep, however many asked for it
}

// The system call itself, not _exit: a sanitizer's _exit first runs its leak
// check, whose locks the thread the signal interrupted may be holding.
void end_now(int status)
{
    syscall(SYS_exit_group, status);
    __builtin_unreachable();
}

}  // namespace machine::sdl
