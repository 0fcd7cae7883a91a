// The sleep on a Win32 auto-reset event: SetEvent is safe from the console's
// control handler thread, and an event set many times ends one wait.
#include "machine/sdl/wake.h"

#include <windows.h>

#include "machine/common/real_clock.h"

namespace machine::sdl {

struct Wake::State {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
};

Wake::Wake() : state_(std::make_unique<State>()) {}

Wake::~Wake() { CloseHandle(state_->event); }

void Wake::post() { SetEvent(state_->event); }

void Wake::sleep_until(std::int64_t deadline_ns)
{
    const std::int64_t left = deadline_ns - machine::monotonic_ns();
    // Whole milliseconds, rounded up: the caller's own loop takes up a wake-up a little early.
    // A deadline past a DWORD of milliseconds (the real-time PC's "for ever") is no timeout.
    const std::int64_t ms = left <= 0 ? 0 : (left + 999'999) / 1'000'000;
    WaitForSingleObject(state_->event, ms >= INFINITE ? INFINITE : static_cast<DWORD>(ms));
}

// No DLL is told: their detach could wait on a lock the halted game thread holds.
void end_now(int status)
{
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    ExitProcess(static_cast<UINT>(status));
}

}  // namespace machine::sdl
