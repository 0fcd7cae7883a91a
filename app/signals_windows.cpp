// The console's Ctrl+C and Ctrl+Break halt the PC with SIGINT's status (130), as
// a terminal's do on Linux; its close, a log-off or a shutdown with SIGHUP's
// (129), as a terminal's hang-up. The C library's text is left as it is: SDL
// takes the title as UTF-8 whatever the locale.
#include <windows.h>

#include <csignal>

#include "app/signals.h"
#include "machine/sdl/sdl_pc.h"

namespace app {

namespace {

constexpr int hang_up = 1;  // SIGHUP, which Windows' C library does not name

BOOL WINAPI on_console_event(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        machine::sdl::request_halt(SIGINT);
        break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        machine::sdl::request_halt(hang_up);
        break;
    default:
        return FALSE;
    }
    // The game thread ends the process with the halt's status. Windows ends it once a close's
    // handler returns, and a handler thread ending while the process ends can make Wine kill it
    // outright (no status of ours): this one waits for the end instead.
    Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void use_utf8_text() {}

void install_signal_handlers() { SetConsoleCtrlHandler(on_console_event, TRUE); }

}  // namespace app
