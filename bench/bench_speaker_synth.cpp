// The speaker synthesis: samples rendered per second of CPU, in the SDL device's blocks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "machine/common/speaker_synth.h"

namespace {

using machine::SpeakerSynth;

constexpr int rate = 48000;
constexpr int block = 480;

// One second of the game: a click each 71 ms frame, and an eat tone in
// every other frame (more than the game ever gives); or only the silence
// that follows a note (the filters must not crawl through denormals).
void render_second(benchmark::State& state, bool sounding)
{
    SpeakerSynth synth(rate);
    std::vector<std::int16_t> out(block);
    std::int64_t cursor = 0;
    if (!sounding) {
        synth.post(0, 1193181 / 800);
        synth.post(4800, 0);
    }
    for (auto _ : state) {
        if (sounding)
            for (std::int64_t frame = cursor; frame < cursor + rate; frame += 3408) {
                if (frame / 3408 % 2 == 0)
                    synth.post(frame + 10, 1193181 / 2000);
                synth.post(frame + 3370, 1193181 / 400);
                synth.post(frame + 3370, 0);
            }
        for (int i = 0; i < rate; i += block, cursor += block)
            synth.render(out.data(), block, cursor);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * rate);
}

void BM_SpeakerSynthGameSounds(benchmark::State& state) { render_second(state, true); }
void BM_SpeakerSynthSilence(benchmark::State& state) { render_second(state, false); }

}  // namespace

BENCHMARK(BM_SpeakerSynthGameSounds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpeakerSynthSilence)->Unit(benchmark::kMicrosecond);
