// The pengorm executable: answers its options, finds the data files, starts the
// SDL PC, plays one game (recorded, or played back from a replay), keeps the
// final screen until a key (at most 10 s); or verifies a replay with no window.
// Closing the window, Ctrl+C or Ctrl+Break in it, or SIGINT/SIGTERM end it at
// once, as the break key did on DOS.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/data_dir.h"
#include "app/options.h"
#include "app/replay_file.h"
#include "app/signals.h"
#include "app/std_streams.h"
#include "game/game.h"
#include "machine/sdl/sdl_pc.h"

namespace {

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

int refuse(const std::string& why)
{
    std::fprintf(stderr, "pengorm: %s\n", why.c_str());
    return 1;
}

int verify(const std::string& file)
{
    const app::Verdict v = app::verify(file, app::data_dir_candidates());
    std::fputs(v.printed.c_str(), stdout);
    std::fflush(stdout);
    if (v.status != 0)
        refuse(v.error);
    return v.status;
}

// A recording's end: the replay written over `file`, complete or not; false
// (and said) if it could not be.
bool write_replay(const app::Options& parsed, const app::RecordedData& data, const machine::replay::Recorder& recorder,
                  bool finished)
{
    machine::replay::Replay r = recorder.result(finished);
    r.data = data.data;
    if (auto why = app::write_atomically(parsed.replay_file, machine::replay::encode(r))) {
        refuse(*why);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    app::keep_standard_streams_open();
    app::use_utf8_text();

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
    case app::Options::Action::verify:
        return verify(parsed.replay_file);
    case app::Options::Action::play:
    case app::Options::Action::record:
    case app::Options::Action::replay:
        break;
    }
    const bool recording = parsed.action == app::Options::Action::record;
    const bool replaying = parsed.action == app::Options::Action::replay;

    app::install_signal_handlers();

    std::optional<machine::replay::Player> player;
    machine::replay::Recorder recorder;
    machine::sdl::SdlPc::Options options;
    machine::replay::Tap tap;
    std::map<std::string, std::vector<unsigned char>> embedded;  // a replay's own data files
    if (replaying) {
        app::LoadedReplay loaded = app::load_replay(parsed.replay_file);
        if (!loaded.replay)
            return refuse(parsed.replay_file + ": " + loaded.error);
        for (std::size_t i = 0; i < 2; ++i)
            if (const auto& bytes = loaded.replay->data[i].bytes)
                embedded[machine::replay::data_names[i]] = *bytes;
        player.emplace(std::move(*loaded.replay));
        tap.player = &*player;
        tap.recorder = &recorder;  // for the score line the game prints
    }

    app::DataDir data;
    if (embedded.size() < 2) {
        data = app::find_data_dir(app::data_dir_candidates());
        if (!data.error.empty())
            return refuse(data.error);
        if (replaying)
            if (auto why = machine::replay::data_mismatch(player->replay(), data.dir.string()))
                return refuse(parsed.replay_file + ": " + *why);
    }

    app::RecordedData recorded;
    if (recording) {
        if (auto why = app::cannot_write(parsed.replay_file))
            return refuse(*why);
        recorded = app::record_data(data.dir, parsed.embed_data);
        if (!recorded.error.empty())
            return refuse(recorded.error);
        tap.recorder = &recorder;
    }

    options.command_line = command_line(argc, argv);
    options.data_dir = data.dir;
    options.fullscreen = parsed.fullscreen;
    if (const char* log = std::getenv("PENGORM_FRAME_LOG"))
        options.frame_log = log;

    std::unique_ptr<machine::sdl::SdlPc> pc;
    try {
        pc = std::make_unique<machine::sdl::SdlPc>(options);
        pc->replay_through(tap);
        for (auto& [name, bytes] : embedded)
            pc->add_data_file(name, std::move(bytes));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pengorm: %s\n", e.what());
        return 1;
    }

    int status = 0;
    try {
        game::run(*pc);
        pc->replay_through({});
        if (recording && !write_replay(parsed, recorded, recorder, true))
            status = 1;
        if (replaying)
            if (auto why = player->check_end(recorder.result(true).score_line))
                status = refuse(parsed.replay_file + ": " + *why);
        end_wait(*pc);
    } catch (const machine::sdl::Halt& halt) {
        // The machine fell silent before it threw. End at once, as the break key
        // did: no jingle, no score line, and no orderly teardown of the window and
        // the audio library, which can take longer than the ending may. Ctrl+C
        // and Ctrl+Break in the window come as SIGINT: status 130, as from a shell.
        if (recording)
            write_replay(parsed, recorded, recorder, false);
        std::fflush(stdout);
        std::_Exit(halt.signal() ? 128 + halt.signal() : 0);
    } catch (const machine::replay::Stop& stop) {
        // The replay ran out (an unfinished one ends where its game was stopped) or
        // the game left it: as a close, at once.
        int code = 0;
        if (stop.why() != machine::replay::Stop::Why::recording_ended)
            code = refuse(parsed.replay_file + ": " + stop.what());
        std::fflush(stdout);
        std::_Exit(code);
    }
    return status;
}
