// The pengorm executable: answers its options, finds the data files, starts the
// SDL PC, plays one game (recorded, or played back from a replay), keeps the
// final screen until a key (at most 10 s); or verifies a replay with no window.
// Closing the window, Ctrl+C or Ctrl+Break in it, or SIGINT/SIGTERM end it at
// once, as the break key did on DOS; from the score line on, the game is over
// and ends as finished first. With a world board set, a finished game is sent
// to it once the window is gone.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/best_scores.h"
#include "app/data_dir.h"
#include "app/end_wait.h"
#include "app/options.h"
#include "app/player_files.h"
#include "app/replay_file.h"
#include "app/saved_file.h"
#include "app/settings_part.h"
#include "app/signals.h"
#include "app/std_streams.h"
#include "app/user_dirs.h"
#include "app/world.h"
#include "game/game.h"
#include "replay/session.h"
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

int refuse(const std::string& why)
{
    std::fprintf(stderr, "pengorm: %s\n", why.c_str());
    return 1;
}

int verify(const std::string& file)
{
    const app::Verdict v = app::verify(file, app::data_dir_candidates());
    if (v.status != 0)
        return refuse(v.error);  // a script reading stdout sees no score for a replay that does not hold
    std::fputs(v.printed.c_str(), stdout);
    std::fflush(stdout);
    return 0;
}

// The settings' board, or why there is none to send to or read.
std::optional<std::string> no_board(const app::WorldSettings& world, bool sending)
{
    const std::string file = world.file.empty() ? "pengorm.conf" : world.file;
    if (world.board.empty())
        return "no world board: set board = URL in " + file;
    if (sending && world.player.empty())
        return "no name to send under: set player = NAME in " + file;
    return std::nullopt;
}

int submit(const std::string& file)
{
    const app::WorldSettings world = app::world_settings(true);
    if (auto why = no_board(world, true))
        return refuse(*why);
    std::vector<std::uint8_t> bytes;  // as they are: the board judges them
    if (auto why = app::read_replay_bytes(file, bytes))
        return refuse(file + ": " + *why);
    const app::DataDir data = app::find_data_dir(app::data_dir_candidates());
    return app::send_to_world(world.board, world.player, bytes, data.dir.string());
}

int world_board()
{
    const app::WorldSettings world = app::world_settings(true);
    if (auto why = no_board(world, false))
        return refuse(*why);
    const app::DataDir data = app::find_data_dir(app::data_dir_candidates());
    if (!data.error.empty())
        return refuse(data.error);
    const auto level = replay::level_name(data.dir.string());
    if (!level)
        return refuse("cannot read the data files in " + data.dir.string());
    return app::print_world(world.board, *level, stdout);
}

// A recording's end: the replay written over `file`, complete or not; false
// (and said) if it could not be.
bool write_replay(const app::Options& parsed, const replay::Session& session, bool finished)
{
    if (auto why = app::write_atomically(parsed.replay_file, session.encode_replay(finished))) {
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
        std::fputs(app::usage("pengorm", app::help_places(), app::settings_built_in(), app::world_built).c_str(),
                   stdout);
        return 0;
    case app::Options::Action::version:
        std::printf("pengorm %s\n", PENGORM_VERSION);
        return 0;
    case app::Options::Action::refuse:
        std::fprintf(stderr, "pengorm: %s\n", parsed.refusal.c_str());
        return 2;
    case app::Options::Action::verify:
        return verify(parsed.replay_file);
    case app::Options::Action::scores:  // the best games kept
        return app::print_scores(app::scores_dir(), stdout, stderr);
    case app::Options::Action::submit:
        return submit(parsed.replay_file);
    case app::Options::Action::world:
        return world_board();
    case app::Options::Action::play:
    case app::Options::Action::record:
    case app::Options::Action::replay:
        break;
    }
    const bool recording = parsed.action == app::Options::Action::record;
    const bool replaying = parsed.action == app::Options::Action::replay;

    app::install_signal_handlers();

    replay::Session session;
    if (replaying)
        if (auto why = app::load_replay(session, parsed.replay_file))
            return refuse(parsed.replay_file + ": " + *why);

    app::DataDir data;
    if (!session.embedded()) {
        data = app::find_data_dir(app::data_dir_candidates());
        if (!data.error.empty())
            return refuse(data.error);
        if (auto why = session.check_data(data.dir.string()))
            return refuse(parsed.replay_file + ": " + *why);
    }

    if (recording) {
        if (auto why = app::cannot_write(parsed.replay_file))
            return refuse(*why);
        if (auto why = session.hash_data_files(data.dir.string(), parsed.embed_data))
            return refuse(*why);
    }

    machine::sdl::SdlPc::Options options;
    options.command_line = command_line(argc, argv);
    options.data_dir = data.dir;
    options.fullscreen = parsed.fullscreen;
    if (const char* log = std::getenv("PENGORM_FRAME_LOG"))
        options.frame_log = log;
    app::add_player_files(options);  // the settings file, Print
    // a played game goes to the world board, when one is set, once the window is gone
    const app::WorldSettings world = replaying || !app::world_built ? app::WorldSettings{} : app::world_settings(false);
    std::vector<std::uint8_t> to_send;
    auto send = [&] {
        if (world.player.empty())
            return refuse(*no_board(world, true));
        return app::send_to_world(world.board, world.player, to_send, data.dir.string());
    };

    std::unique_ptr<machine::sdl::SdlPc> pc;
    try {
        pc = std::make_unique<machine::sdl::SdlPc>(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pengorm: %s\n", e.what());
        return 1;
    }

    int status = 0;
    bool ended = false;  // the game reached its end: its replay is finished, whatever comes after
    try {
        game::run(session.start(*pc));  // every game recorded in memory, for the best scores
        ended = true;
        if (recording && !write_replay(parsed, session, true))
            status = 1;
        if (!replaying) {  // a finished game offered to the best scores
            // fingerprinted only now: a picture of any size never holds up the window
            if (recording || !session.hash_data_files(data.dir.string(), false))
                app::keep_finished_game(session.encode_replay(true), session.score_line());
            if (!world.board.empty() && app::score_in(session.score_line()))
                to_send = session.encode_replay(true);
        }
        if (replaying)
            if (auto why = session.verdict())
                status = refuse(parsed.replay_file + ": " + *why);
        app::end_wait(*pc);  // the keys of the end wait are the keyboard's own
    } catch (const machine::sdl::Halt& halt) {
        // The machine fell silent before it threw. End at once, as the break key
        // did: no jingle, no score line, and no orderly teardown of the window and
        // the audio library, which can take longer than the ending may. Ctrl+C
        // and Ctrl+Break in the window come as SIGINT: status 130, as from a shell.
        if (recording && !ended)
            write_replay(parsed, session, false);
        if (!to_send.empty() && !halt.signal()) {  // closed during the end wait: the window goes first
            pc.reset();
            send();
        }
        std::fflush(stdout);
        std::_Exit(halt.signal() ? 128 + halt.signal() : 0);
    } catch (const replay::Stop& stop) {
        // The replay ran out (an unfinished one ends where its game was stopped),
        // the game left it, or Esc stopped it: as a close, at once.
        int code = 0;
        if (stop.why() != replay::Stop::Why::recording_ended && stop.why() != replay::Stop::Why::by_esc)
            code = refuse(parsed.replay_file + ": " + stop.what());
        std::fflush(stdout);
        std::_Exit(code);
    }
    if (!to_send.empty()) {
        pc.reset();
        send();  // a failed send costs nothing: the game is among the best scores if it is one
    }
    return status;
}
