// SIGINT and SIGTERM halt the PC; the locale Xlib reads for the window title.
#include <langinfo.h>

#include <clocale>
#include <csignal>
#include <cstring>

#include "app/signals.h"
#include "machine/sdl/sdl_pc.h"

namespace app {

namespace {

void on_signal(int signal) { machine::sdl::request_halt(signal); }

}  // namespace

void use_utf8_text()
{
    // Xlib gives the window manager the title in UTF-8 (_NET_WM_NAME) only in a
    // UTF-8 locale: the player's, or C.UTF-8 where theirs is not.
    const char* locale = std::setlocale(LC_CTYPE, "");
    if (!locale || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

void install_signal_handlers()
{
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction old {};
        sigaction(signal, nullptr, &old);
        if (old.sa_handler == SIG_IGN)
            continue;  // a background job keeps ignoring SIGINT, as its shell arranged
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace app
