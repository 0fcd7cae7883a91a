// SDL audio: the device, its callback and the mapping of game time to samples.
#include "machine/sdl/audio.h"

#include <algorithm>
#include <cstdio>

#include "machine/common/real_clock.h"
#include "machine/common/speaker_synth.h"
#include "machine/sdl/player_keys.h"
#include "machine/sdl/quiet_libraries.h"

namespace machine::sdl {

// Turns timed speaker changes into samples that SDL pulls from a callback. The game thread posts
// each change through play, at the sample the stream clock gives for its host time; fill, on SDL's
// audio thread, renders the blocks and advances rendered_, from which earliest_ns tells the game
// how late a change may still come. If no device opens, device_ stays 0 and the other calls do
// nothing or return plain defaults.
Audio::Audio(bool wanted, const Volume& volume)
    : volume_(volume), synth_(std::make_unique<SpeakerSynth>(sample_rate)), clock_(std::make_unique<StreamClock>(sample_rate, monotonic_ns()))
{
    if (!wanted)
        return;
    quiet_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "pengorm: no audio (%s); playing silent\n", SDL_GetError());
        return;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && SDL_strcmp(driver, "dummy") == 0) {
        // SDL's dummy driver is no device, and SDL 2.26 frees a bogus pointer on closing it.
        std::fprintf(stderr, "pengorm: no audio device (SDL's dummy driver); playing silent\n");
        // The destructor skips its clean-up while device_ is 0, so a failed start must shut the
        // subsystem down here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_AudioSpec want{};
    want.freq = sample_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = block_samples;
    want.callback = &Audio::fill;
    want.userdata = this;
    SDL_AudioSpec got{};
    // Only the block size may differ from the request; SDL converts the rest, so fill can rely on
    // 48 kHz mono 16-bit.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
        std::fprintf(stderr, "pengorm: no audio device (%s); playing silent\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    device_block_ = got.samples;
    std::int64_t block_ns = static_cast<std::int64_t>(got.samples) * 1'000'000'000 / sample_rate;
    // 480 samples last 10 ms, giving the 20 ms minimum; 1024 last about 21.3 ms, giving about 31.3
    // ms.
    lead_ns_ = std::max(min_lead_ns, block_ns + 10'000'000);  // a change must beat the next block's rendering
    SDL_PauseAudioDevice(device_, 0);
}

Audio::~Audio()
{
    if (device_ == 0)
        return;
    // Closing ends the callback before synth_ and clock_, which it uses, are destroyed.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Audio::play(const SpeakerChange& change)
{
    if (device_ != 0)
        synth_->post_at(clock_->sample_at(change.at_ns), change.divisor);
}

std::int64_t Audio::earliest_ns() const
{
    if (device_ == 0)
        return 0;  // silent: no change is ever late
    return clock_->time_at(static_cast<double>(rendered_.load(std::memory_order_acquire)));
}

void Audio::stop()
{
    if (device_ != 0)
        SDL_PauseAudioDevice(device_, 1);
}

// With 480-sample blocks this is 20 + 10 = 30 ms.
double Audio::latency_ms() const { return static_cast<double>(lead_ns_) / 1e6 + device_block_ * 1000.0 / sample_rate; }

void Audio::fill(void* self, Uint8* stream, int bytes)
{
    auto* audio = static_cast<Audio*>(self);
    int n = bytes / static_cast<int>(sizeof(std::int16_t));
    // Relaxed is enough, as only this callback writes the counter.
    std::int64_t first = audio->rendered_.load(std::memory_order_relaxed);
    audio->clock_->on_block(first, monotonic_ns());
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    audio->synth_->render(samples, n, first);
    if (const int gain = audio->volume_.gain(); gain != 100)
        for (int i = 0; i < n; ++i)
            samples[i] = static_cast<std::int16_t>(samples[i] * gain / 100);
    // Pairs with the acquire load in earliest_ns.
    audio->rendered_.store(first + n, std::memory_order_release);
}

}  // namespace machine::sdl
