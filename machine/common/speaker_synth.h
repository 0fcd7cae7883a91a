// The PC speaker as a sound: timer 2's square wave with band-limited edges, shaped
// by a small cone's response, rendered as 16-bit mono. Pure DSP, no audio device.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace machine {

class SpeakerSynth {
public:
    static constexpr double timer_hz = 1193181.0;
    static constexpr double peak_level = 8200.0;     // a steady tone's peak, about -12 dBFS
    static constexpr double min_on_seconds = 0.001;  // a tone gated off sooner still moves the cone this long
    static constexpr int latency_samples = 16;       // the edges' band-limiting centre: same for every change
    static constexpr std::size_t queue_capacity = 1024;

    static constexpr int blep_phases = 64;
    static constexpr int blep_taps = 2 * latency_samples;
    static constexpr int tabled_rate = 48000;  // the desktop's: a native build makes its tables

    explicit SpeakerSynth(int sample_rate = tabled_rate);

    // What the synthesiser renders with at a rate: the smooth step, tabled at
    // fractional offsets, and the cone's filters.
    struct Tables {
        // blep[p][j]: the smooth step at j samples past the first sample it touches,
        // for a step that starts p / blep_phases of a sample before that sample
        std::array<std::array<float, blep_taps>, blep_phases + 1> blep{};
        double hp_a = 0;  // 1st-order high-pass
        double lp_b0 = 0, lp_b1 = 0, lp_b2 = 0, lp_a1 = 0, lp_a2 = 0;  // 2nd-order Butterworth low-pass
    };
    // Worked out with the maths library.
    static Tables compute_tables(int sample_rate);
    // The build's own at tabled_rate where it made them (a native build), else computed.
    static Tables tables(int sample_rate);

    // Game thread: the speaker changes at sample position at_sample of the output stream
    // (non-decreasing positions; one that goes back is taken at the previous one); divisor 0 =
    // off, else timer 2 runs 1,193,181 / divisor Hz. Lock-free against a concurrent render(),
    // no allocation. A full queue drops the change and counts it (dropped()); it holds 1024
    // changes, over ten seconds of the game's busiest sounds, so only a stalled audio thread fills it.
    void post(std::int64_t at_sample, unsigned divisor);
    // Game thread: the same at a fractional stream position.
    void post_at(double at_sample, unsigned divisor);

    // Audio thread: fill n mono samples for stream positions first_sample ... first_sample + n - 1.
    // Blocks follow on; a change posted for a position already rendered sounds at once.
    void render(std::int16_t* out, int n, std::int64_t first_sample);

    // Changes lost to a full queue.
    long dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    struct Change {
        double at;
        unsigned divisor;
    };
    static constexpr std::size_t window_size = blep_taps + 1;

    bool pop(Change& change);
    bool next_change(double& at);
    void apply(const Change& change, double at);
    void add_step(double at, double height);
    void bridge_gap(std::int64_t first_sample);
    int silent_run(int most);  // how many of the next samples are sure to be zero, up to most
    double filter(double x);

    // the queue: the game thread advances tail_, the audio thread head_
    std::array<Change, queue_capacity> queue_{};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
    std::atomic<long> dropped_{0};

    // everything below is the audio thread's
    double rate_;
    double min_on_samples_;
    bool have_pending_ = false;
    Change pending_{};
    double last_at_ = 0;  // where the previous change took effect: changes keep their order
    bool on_ = false;
    double half_period_ = 0;   // samples per half cycle of the running tone
    double next_edge_ = 0;     // stream position of the next flip of the timer's output
    double level_ = 0;         // the drive: +1 / -1 while gated on, 0 off
    double hold_until_ = 0;    // an off before this waits for it (the click's width)
    std::int64_t cursor_ = 0;  // the next sample to render

    decltype(Tables::blep) blep_{};
    std::array<double, window_size> window_{};  // circular: the steps still rising
    std::array<double, window_size> settle_{};  // circular: their heights, due once risen
    std::size_t window_pos_ = 0;
    double settled_ = 0;           // the drive's level with every risen step
    std::int64_t busy_until_ = 0;  // no step is rising from here

    // the cone: 1st-order high-pass, 2nd-order Butterworth low-pass
    double hp_a_ = 0, hp_x1_ = 0, hp_y1_ = 0;
    double lp_b0_ = 0, lp_b1_ = 0, lp_b2_ = 0, lp_a1_ = 0, lp_a2_ = 0;
    double lp_x1_ = 0, lp_x2_ = 0, lp_y1_ = 0, lp_y2_ = 0;
    double gain_ = 0;
};

}  // namespace machine
