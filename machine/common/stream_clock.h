// The mapping from the host's clock to the audio stream's sample count. Each
// audio block tells when it was asked for; a gentle correction keeps the mapping
// on the device's real pace (SDL's disk driver runs off real time) while a note
// still lasts its time to the sample.
#pragma once

#include <cstdint>
#include <mutex>

namespace machine {

class StreamClock {
public:
    // Sample 0 is taken to play at start_ns until the first block says otherwise.
    StreamClock(int sample_rate, std::int64_t start_ns) : per_ns_(sample_rate / 1e9), anchor_ns_(start_ns) {}

    // Audio thread: the block that starts at first_sample is being rendered at t.
    void on_block(std::int64_t first_sample, std::int64_t t_ns)
    {
        std::lock_guard lock(mutex_);
        double predicted = anchor_sample_ + static_cast<double>(t_ns - anchor_ns_) * per_ns_;
        double error = static_cast<double>(first_sample) - predicted;
        if (!anchored_ || error > resync_samples() || error < -resync_samples()) {
            predicted = static_cast<double>(first_sample);  // the first block, or a stall: start afresh
            error = 0;
            anchored_ = true;
        }
        anchor_ns_ = t_ns;
        anchor_sample_ = predicted + gain * error;
    }

    // Game thread: the stream position that belongs to host time t.
    double sample_at(std::int64_t t_ns) const
    {
        std::lock_guard lock(mutex_);
        return anchor_sample_ + static_cast<double>(t_ns - anchor_ns_) * per_ns_;
    }

    // Game thread: the host time at which stream position `sample` plays.
    std::int64_t time_at(double sample) const
    {
        std::lock_guard lock(mutex_);
        return anchor_ns_ + static_cast<std::int64_t>((sample - anchor_sample_) / per_ns_);
    }

    static constexpr double gain = 0.02;  // of each block's error; ~0.5 s time constant at 10 ms blocks

private:
    double resync_samples() const { return 0.1e9 * per_ns_; }  // 100 ms off: not drift but a stall

    mutable std::mutex mutex_;
    double per_ns_;
    std::int64_t anchor_ns_;
    bool anchored_ = false;
    double anchor_sample_ = 0;
};

}  // namespace machine
