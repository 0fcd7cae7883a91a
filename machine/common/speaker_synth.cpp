// The PC speaker's sound: timer 2's square wave drawn as band-limited steps at
// their exact (fractional) times, then a small cone's high-pass and low-pass.
#include "machine/common/speaker_synth.h"

#ifdef PENGORM_SPEAKER_TABLES
#include "speaker_tables_built.h"
#endif

#include <algorithm>
#include <cmath>
#include <numbers>

namespace machine {

namespace {

constexpr int lowest_divisor = 19;       // higher tones (over 62 kHz, unheard) play as this: caps the edges per sample
constexpr double quiet = 1e-12;          // filter states below this are silence: snap them to zero

// A steady 800 Hz tone of drive +-1 peaks at 1.23 after the filters: this puts it at
// peak_level; 2,000 Hz comes out 0.7 dB lower, 650 Hz 0.3 dB and 400 Hz 1.2 dB higher.
constexpr double drive_to_peak = 1 / 1.2305;

}  // namespace

SpeakerSynth::SpeakerSynth(int sample_rate) : rate_(sample_rate), min_on_samples_(min_on_seconds * sample_rate)
{
    const Tables t = tables(sample_rate);
    blep_ = t.blep;
    hp_a_ = t.hp_a;
    lp_b0_ = t.lp_b0;
    lp_b1_ = t.lp_b1;
    lp_b2_ = t.lp_b2;
    lp_a1_ = t.lp_a1;
    lp_a2_ = t.lp_a2;
    gain_ = peak_level * drive_to_peak;
}

SpeakerSynth::Tables SpeakerSynth::tables(int sample_rate)
{
#ifdef PENGORM_SPEAKER_TABLES
    if (sample_rate == tabled_rate)
        return built_tables;
#endif
    return compute_tables(sample_rate);
}

void SpeakerSynth::post(std::int64_t at_sample, unsigned divisor) { post_at(static_cast<double>(at_sample), divisor); }

void SpeakerSynth::post_at(double at_sample, unsigned divisor)
{
    std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == queue_capacity) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    queue_[tail % queue_capacity] = Change{at_sample, divisor};
    tail_.store(tail + 1, std::memory_order_release);
}

bool SpeakerSynth::pop(Change& change)
{
    std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire))
        return false;
    change = queue_[head % queue_capacity];
    head_.store(head + 1, std::memory_order_release);
    return true;
}

void SpeakerSynth::add_step(double at, double height)
{
    // Called for steps in (cursor_ - 1, cursor_]: the step is centred
    // latency_samples after its time, so it touches this sample first and is
    // whole blep_taps samples later.
    double phase = (static_cast<double>(cursor_) - at) * blep_phases;
    int p = std::clamp(static_cast<int>(phase), 0, blep_phases - 1);
    auto f = static_cast<float>(phase - p);
    const auto& lo = blep_[static_cast<std::size_t>(p)];
    const auto& hi = blep_[static_cast<std::size_t>(p + 1)];
    for (std::size_t j = 0; j < blep_taps; ++j)
        window_[(window_pos_ + j) % window_size] += height * (lo[j] + f * (hi[j] - lo[j]));
    settle_[(window_pos_ + blep_taps) % window_size] += height;
    busy_until_ = cursor_ + blep_taps;
}

void SpeakerSynth::bridge_gap(std::int64_t first_sample)
{
    // Blocks are meant to follow on; after a gap the steps in flight land at once
    // and the timer is taken to have kept running through it.
    for (std::size_t j = 0; j < window_size; ++j)
        settled_ += settle_[j];
    window_.fill(0);
    settle_.fill(0);
    busy_until_ = 0;
    auto now = static_cast<double>(first_sample);
    if (on_ && next_edge_ < now - 1)
        next_edge_ += std::floor((now - next_edge_) / (2 * half_period_)) * 2 * half_period_;
    cursor_ = first_sample;
}

void SpeakerSynth::apply(const Change& change, double at)
{
    if (change.divisor == 0) {
        if (on_) {
            add_step(at, -level_);
            level_ = 0;
            on_ = false;
        }
        return;
    }
    double half = rate_ * std::max(change.divisor, static_cast<unsigned>(lowest_divisor)) / timer_hz / 2;
    if (on_) {
        // A new count while running: the timer keeps counting, so the running
        // half cycle keeps the share of it that was left.
        next_edge_ = at + (next_edge_ - at) / half_period_ * half;
    } else {
        // Gating the speaker on starts the timer's output high.
        on_ = true;
        level_ = 1;
        add_step(at, 1);
        next_edge_ = at + half;
    }
    half_period_ = half;
    hold_until_ = at + min_on_samples_;
}

bool SpeakerSynth::next_change(double& at)
{
    if (!have_pending_) {
        if (!pop(pending_))
            return false;
        have_pending_ = true;
    }
    at = std::max(pending_.at, last_at_);
    if (pending_.divisor == 0 && on_)
        at = std::max(at, hold_until_);  // the cone still makes its click
    return true;
}

double SpeakerSynth::filter(double x)
{
    double hp = hp_a_ * (hp_y1_ + x - hp_x1_);
    hp_x1_ = x;
    hp_y1_ = hp;
    double lp = lp_b0_ * hp + lp_b1_ * lp_x1_ + lp_b2_ * lp_x2_ - lp_a1_ * lp_y1_ - lp_a2_ * lp_y2_;
    lp_x2_ = lp_x1_;
    lp_x1_ = hp;
    lp_y2_ = lp_y1_;
    lp_y1_ = lp;
    return lp;
}

int SpeakerSynth::silent_run(int most)
{
    if (on_ || cursor_ < busy_until_ || settled_ != 0 || hp_x1_ != 0 || hp_y1_ != 0 || lp_x1_ != 0 || lp_x2_ != 0 ||
        lp_y1_ != 0 || lp_y2_ != 0)
        return 0;
    double change_at = 0;
    if (!next_change(change_at))
        return most;
    double left = std::ceil(change_at - static_cast<double>(cursor_));  // samples before the one it lands on
    return left <= 0 ? 0 : static_cast<int>(std::min<double>(left, most));
}

void SpeakerSynth::render(std::int16_t* out, int n, std::int64_t first_sample)
{
    if (n <= 0)
        return;
    if (first_sample != cursor_)
        bridge_gap(first_sample);
    for (int i = 0; i < n; ++i, ++cursor_) {
        if (int zeros = silent_run(n - i); zeros > 0) {
            // Off and settled until the next change: zeros, as the loop would make them.
            std::fill_n(out + i, zeros, std::int16_t{0});
            window_pos_ = (window_pos_ + static_cast<std::size_t>(zeros)) % window_size;
            cursor_ += zeros;
            i += zeros;
            if (i == n)
                break;
        }
        auto now = static_cast<double>(cursor_);
        auto in_reach = [now](double at) { return at > now - 1 ? at : now; };  // late ones sound now
        // Every edge and change up to this sample's time starts its step here, in time order.
        for (;;) {
            double change_at = 0;
            bool have = next_change(change_at);
            if (on_ && next_edge_ <= now && (!have || next_edge_ <= change_at)) {
                level_ = -level_;
                add_step(in_reach(next_edge_), 2 * level_);
                next_edge_ += half_period_;
                continue;
            }
            if (!have || change_at > now)
                break;
            have_pending_ = false;
            last_at_ = in_reach(change_at);
            apply(pending_, last_at_);
        }

        settled_ += settle_[window_pos_];
        double x = settled_ + window_[window_pos_];
        settle_[window_pos_] = 0;
        window_[window_pos_] = 0;
        window_pos_ = (window_pos_ + 1) % window_size;

        double y = filter(x) * gain_;
        if (!on_ && cursor_ >= busy_until_ && std::abs(hp_y1_) < quiet && std::abs(lp_y1_) < quiet &&
            std::abs(lp_y2_) < quiet) {
            // silent and settled: exact zeros from here, and no denormals
            hp_y1_ = lp_x1_ = lp_x2_ = lp_y1_ = lp_y2_ = 0;
            y = 0;
        }
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(y, -32767.0, 32767.0)));
    }
}

}  // namespace machine
