// The replay reader on any bytes: it gives a replay or a one-line error, and a
// replay it gives reads back the same once written again. A short replay is then
// played on its embedded data (or a board of nothing but walls): the player
// either sees the game through or stops it, and never draws past the game.
#include <string>
#include <vector>

#include "fuzz/input.h"
#include "game/game.h"
#include "machine/common/replay.h"

namespace {

constexpr long played_frames = 500;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace replay = machine::replay;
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
    const bool embedded = r.data[0].bytes && r.data[1].bytes;
    for (std::size_t i = 0; i < 2; ++i)
        pc.add_file(replay::data_names[i], embedded ? *r.data[i].bytes : std::vector<unsigned char>{});
    replay::Player player(r);
    pc.play_from(&player);
    pc.on_retrace([&](const machine::HeadlessPc& m) {
        if (m.retraces_seen() > played_frames + 1)
            fuzz::finding("the game played past its replay");
    });
    try {
        game::run(pc);
        (void)player.check_end(pc.console_text());
    } catch (const replay::Stop&) {
        if (player.frame() > r.frames + 1)
            fuzz::finding("the player stopped the game late");
    }
    return 0;
}
