// The replay reader on any bytes: it gives a replay or a one-line error, and a
// replay it gives reads back the same once written again. A short replay is then
// played on its embedded data (or a board of nothing but walls): the player
// either sees the game through or stops it, and never draws past the game.
// Built without exceptions it is the page's player, which ends the game instead.
#include <string>
#include <vector>

#include "fuzz/input.h"
#include "game/game.h"
#include "machine/headless/headless.h"
#include "replay/codec.h"
#include "replay/replay_pc.h"

namespace {

constexpr long played_frames = 500;
#if defined(__cpp_exceptions)
constexpr auto stop_on_leave = replay::Player::OnLeave::stop;
#else
constexpr auto stop_on_leave = replay::Player::OnLeave::end_game;
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const replay::ReadResult read = replay::decode({data, size});
    if (!read.replay) {
        const std::string& why = read.error.message;
        if (why.empty() || why.find('\n') != std::string::npos)
            fuzz::finding("a refusal that is not one line");
        return 0;
    }
    const replay::Replay& r = *read.replay;
    const replay::ReadResult again = replay::decode(replay::encode(r));
    if (!again.replay || !(*again.replay == r))
        fuzz::finding("a replay that does not read back as written");
    if (r.frames > played_frames)
        return 0;

    machine::HeadlessPc pc;
    pc.set_logging(false);
    if (!r.embedded())
        for (const char* name : machine::data_files)
            pc.add_file(name, {});
    replay::ReplayPc playing(pc, r, stop_on_leave);
    pc.on_retrace([&](const machine::HeadlessPc& m) {
        if (m.retraces_seen() > played_frames + 1)
            fuzz::finding("the game played past its replay");
    });
#if defined(__cpp_exceptions)
    try {
        game::run(playing);
    } catch (const replay::Stop&) {
        if (playing.player()->frame() > r.frames + 1)
            fuzz::finding("the player stopped the game late");
        return 0;
    }
#else
    game::run(playing);  // the page's rules: the game ends through its own end
#endif
    (void)playing.player()->check_end(pc.console_text());
    return 0;
}
