// Frames per second of whole games on the headless PC, waits included: the
// virtual clock must cost next to nothing, so this is the game's own work.
#include <benchmark/benchmark.h>

#include "boards.h"
#include "game/game.h"
#include "machine/common/vga_timing.h"

namespace {

// A walled board whose slimes are harmless (their centres are 0). The snake
// circles a 2x2 block on one å a frame, so a game lasts until the Esc that
// arrives after `frames` frames (or until money placed in its circle has made it
// too long to circle, which is rare).
boards::Picture open_board()
{
    boards::Picture p;
    for (int k = 2; k <= 4; ++k)
        p.set(8 * k + 4, 4, 0);
    return p;
}

void whole_game(benchmark::State& state, bool log)
{
    const auto picture = open_board().pcx();
    const auto level = boards::level(boards::bordered());
    const long frames = state.range(0);
    long total = 0;
    for (auto _ : state) {
        machine::HeadlessPc pc(12345);
        pc.set_logging(log);
        pc.add_file("tovkel01.dat", picture);
        pc.add_file("tovkel02.dat", level);
        pc.type(machine::Keystroke{'x', 0x2D});  // frame 1 goes straight on, to (16, 104)
        for (long f = 1; f < frames - 1; ++f)
            pc.type_at(f * 5 * machine::vga::period_ns, machine::keys::aring);
        pc.type_at(static_cast<std::int64_t>(frames - 1) * 5 * machine::vga::period_ns, machine::keys::esc);
        game::run(pc);
        total += pc.retraces_seen();
        benchmark::DoNotOptimize(pc.screen());
    }
    state.SetItemsProcessed(total);
    state.counters["frames/game"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}

void BM_WholeGame(benchmark::State& state) { whole_game(state, false); }
void BM_WholeGameLogged(benchmark::State& state) { whole_game(state, true); }

// Start-up and end sequence alone: the fade, the picture, the walls, the jingle.
void BM_StartAndEnd(benchmark::State& state)
{
    const auto picture = boards::Picture().pcx();
    const auto level = boards::level(boards::bordered());
    for (auto _ : state) {
        machine::HeadlessPc pc(1);
        pc.set_logging(false);
        pc.add_file("tovkel01.dat", picture);
        pc.add_file("tovkel02.dat", level);
        pc.type(machine::keys::esc);
        game::run(pc);
        benchmark::DoNotOptimize(pc.screen());
    }
}

}  // namespace

BENCHMARK(BM_WholeGame)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeGameLogged)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartAndEnd)->Unit(benchmark::kMicrosecond);
