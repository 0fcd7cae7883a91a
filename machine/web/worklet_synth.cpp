// The speaker's synthesiser as the page's AudioWorklet runs it: the desktop's
// SpeakerSynth in a wasm module of its own, with no imports and no allocation, so
// the worklet instantiates it from bytes and renders each quantum on the audio thread.
#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <optional>

#include "machine/common/speaker_synth.h"

namespace {

std::optional<machine::SpeakerSynth> synth;
std::array<std::int16_t, 1024> block;  // Chromium renders 128 frames at a time

}  // namespace

extern "C" {

// Starts the synthesiser at the context's rate; returns where synth_render writes.
EMSCRIPTEN_KEEPALIVE std::int16_t* synth_start(int sample_rate)
{
    synth.emplace(sample_rate);
    return block.data();
}

EMSCRIPTEN_KEEPALIVE int synth_block_size() { return static_cast<int>(block.size()); }

// The speaker changes at context frame `at`; divisor 0 is off.
EMSCRIPTEN_KEEPALIVE void synth_post(double at, unsigned divisor) { synth->post_at(at, divisor); }

// n samples (at most synth_block_size()) for context frames first ... first + n - 1.
EMSCRIPTEN_KEEPALIVE void synth_render(int n, double first)
{
    synth->render(block.data(), n, static_cast<std::int64_t>(first));
}
}
