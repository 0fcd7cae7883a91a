// The speaker's way out: an SDL audio device of 48 kHz mono signed 16-bit, fed
// by the speaker synthesis. Each change of the speaker comes with the host time
// it is to sound at (the real-time PC's timeline), which the stream clock maps to a sample.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "machine/common/realtime_pc.h"
#include "machine/common/stream_clock.h"

namespace machine {
class SpeakerSynth;
}

namespace machine::sdl {

class Volume;

class Audio {
public:
    static constexpr int sample_rate = 48000;
    static constexpr int block_samples = 480;                // 10 ms: SDL's disk driver then keeps near real time
    static constexpr std::int64_t min_lead_ns = 20'000'000;  // stamp to rendering; plus one block in the device

    // Opens the default device. Without one the game plays silent: says so once on
    // stderr and takes every change without a sound.
    // Played at `volume`, which must outlive it.
    Audio(bool wanted, const Volume& volume);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Game thread: a change of the speaker, and the timeline's figures for it:
    // how far ahead of its stamp a change is to sound, and the earliest host time
    // one can still sound at (what the device has not yet been handed).
    void play(const SpeakerChange& change);
    std::int64_t lead_ns() const { return lead_ns_; }
    std::int64_t earliest_ns() const;

    // Silence at once (the program is being ended).
    void stop();

    bool open() const { return device_ != 0; }

    // From a change's stamp to its sound leaving the device: the lead plus the device's block.
    double latency_ms() const;

private:
    static void fill(void* self, Uint8* stream, int bytes);

    const Volume& volume_;
    std::unique_ptr<SpeakerSynth> synth_;
    std::unique_ptr<StreamClock> clock_;
    SDL_AudioDeviceID device_ = 0;
    int device_block_ = block_samples;
    std::int64_t lead_ns_ = min_lead_ns;     // longer if the device insists on bigger blocks
    std::atomic<std::int64_t> rendered_{0};  // samples handed to the device so far
};

}  // namespace machine::sdl
