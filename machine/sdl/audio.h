// The speaker's way out: an SDL audio device of 48 kHz mono signed 16-bit, fed
// by the speaker synthesis. Each change of the speaker is stamped on the game's
// clock and sounds at that time plus a fixed latency.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "machine/common/stream_clock.h"

namespace machine {
class SpeakerSynth;
}

namespace machine::sdl {

class Audio {
public:
    static constexpr int sample_rate = 48000;
    static constexpr int block_samples = 480;                // 10 ms: SDL's disk driver then keeps near real time
    static constexpr std::int64_t min_lead_ns = 20'000'000;  // stamp to rendering; plus one block in the device

    // Opens the default device. Without one the game plays silent: says so once on
    // stderr and takes every change without a sound.
    explicit Audio(bool wanted);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Game thread: the speaker changes at host time t; divisor 0 is off.
    void change(std::int64_t t_ns, unsigned divisor);

    // Silence at once (the program is being ended).
    void stop();

    bool open() const { return device_ != 0; }

    // From a change's stamp to its sound leaving the device: the lead plus the
    // device's block. Changes that came too late for the lead are counted.
    double latency_ms() const;
    long late_changes() const { return late_.load(); }

private:
    static void fill(void* self, Uint8* stream, int bytes);

    std::unique_ptr<SpeakerSynth> synth_;
    std::unique_ptr<StreamClock> clock_;
    SDL_AudioDeviceID device_ = 0;
    int device_block_ = block_samples;
    std::int64_t lead_ns_ = min_lead_ns;     // longer if the device insists on bigger blocks
    std::atomic<std::int64_t> rendered_{0};  // samples handed to the device so far
    double last_posted_ = 0;
    std::atomic<long> late_{0};
};

}  // namespace machine::sdl
