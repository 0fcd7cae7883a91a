// The pengorm executable: answers its options, finds the data files, starts the
// SDL PC, plays one game, keeps the final screen until a key (at most 10 s).
// Closing the window, Ctrl+C or Ctrl+Break in it, or SIGINT/SIGTERM end it at
// once, as the break key did on DOS.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/data_dir.h"
#include "app/options.h"
#include "app/std_streams.h"
#include "game/game.h"
#include "machine/sdl/sdl_pc.h"

namespace {

void on_signal(int signal) { machine::sdl::request_halt(signal); }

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

// As a console shows the line just typed.
std::string command_line(int argc, char** argv)
{
    std::string line = "$";
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        line += ' ';
        line += arg.find(' ') == std::string::npos ? arg : "'" + arg + "'";
    }
    return line;
}

// The final screen stays until a key is pressed, at most 10 seconds.
void end_wait(machine::Pc& pc)
{
    while (pc.kbhit())
        pc.getch();  // keys typed during the game are not the answer
    for (int waited = 0; waited < 10'000 && !pc.kbhit(); waited += 10)
        pc.delay(10);
}

}  // namespace

int main(int argc, char** argv)
{
    app::keep_standard_streams_open();

    const app::Options parsed = app::parse_options({argv + std::min(argc, 1), argv + argc});
    switch (parsed.action) {
    case app::Options::Action::help:
        std::fputs(app::usage("pengorm").c_str(), stdout);
        return 0;
    case app::Options::Action::version:
        std::printf("pengorm %s\n", PENGORM_VERSION);
        return 0;
    case app::Options::Action::refuse:
        std::fprintf(stderr, "pengorm: %s\n", parsed.refusal.c_str());
        return 2;
    case app::Options::Action::play:
        break;
    }

    install_signal_handlers();

    app::DataDir data = app::find_data_dir(app::data_dir_candidates());
    if (!data.error.empty()) {
        std::fprintf(stderr, "pengorm: %s\n", data.error.c_str());
        return 1;
    }

    machine::sdl::SdlPc::Options options;
    options.command_line = command_line(argc, argv);
    options.data_dir = data.dir;
    options.fullscreen = parsed.fullscreen;
    if (const char* log = std::getenv("PENGORM_FRAME_LOG"))
        options.frame_log = log;

    std::unique_ptr<machine::sdl::SdlPc> pc;
    try {
        pc = std::make_unique<machine::sdl::SdlPc>(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pengorm: %s\n", e.what());
        return 1;
    }

    try {
        game::run(*pc);
        end_wait(*pc);
    } catch (const machine::sdl::Halt& halt) {
        // The machine fell silent before it threw. End at once, as the break key
        // did: no jingle, no score line, and no orderly teardown of the window and
        // the audio library, which can take longer than the ending may. Ctrl+C
        // and Ctrl+Break in the window come as SIGINT: status 130, as from a shell.
        std::fflush(stdout);
        std::_Exit(halt.signal() ? 128 + halt.signal() : 0);
    }
    return 0;
}
