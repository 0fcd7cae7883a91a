// The speaker's tables worked out: the smooth step from a windowed sinc, the
// cone's filters by the bilinear transform. Built into the game, and into the
// tool that tables them for the desktop's rate when the game is built.
#include <cmath>
#include <numbers>

#include "machine/common/speaker_synth.h"

namespace machine {

namespace {

constexpr double cone_low_hz = 120.0;    // a small speaker moves little air below this
constexpr double cone_high_hz = 4300.0;  // nor follows much above this
constexpr double blep_cutoff = 0.32;     // of the sample rate: the stop band starts near 0.4

}  // namespace

SpeakerSynth::Tables SpeakerSynth::compute_tables(int sample_rate)
{
    Tables t;
    const double rate = sample_rate;
    // The smooth step: the running integral of a Blackman-windowed sinc spanning
    // 2 * latency_samples, tabled at blep_phases fractional offsets.
    constexpr int fine = 64;  // integration points per table phase
    constexpr int points = blep_taps * blep_phases * fine;
    constexpr double half = latency_samples;
    std::array<double, blep_taps * blep_phases + 1> step{};
    double sum = 0;
    for (int i = 0; i < points; ++i) {
        double x = -half + (i + 0.5) / (blep_phases * fine);  // samples from the centre
        double w =
            0.42 + 0.5 * std::cos(std::numbers::pi * x / half) + 0.08 * std::cos(2 * std::numbers::pi * x / half);
        double arg = 2 * std::numbers::pi * blep_cutoff * x;
        double sinc = arg == 0 ? 1.0 : std::sin(arg) / arg;
        sum += w * sinc;
        if ((i + 1) % fine == 0)
            step[static_cast<std::size_t>((i + 1) / fine)] = sum;
    }
    for (double& s : step)
        s /= sum;
    for (std::size_t p = 0; p <= blep_phases; ++p)
        for (std::size_t j = 0; j < blep_taps; ++j)
            t.blep[p][j] = static_cast<float>(step[j * blep_phases + p]);

    t.hp_a = std::exp(-2 * std::numbers::pi * cone_low_hz / rate);

    // 2nd-order Butterworth low-pass by the bilinear transform
    double k = std::tan(std::numbers::pi * cone_high_hz / rate);
    double norm = 1 / (1 + std::numbers::sqrt2 * k + k * k);
    t.lp_b0 = k * k * norm;
    t.lp_b1 = 2 * t.lp_b0;
    t.lp_b2 = t.lp_b0;
    t.lp_a1 = 2 * (k * k - 1) * norm;
    t.lp_a2 = (1 - std::numbers::sqrt2 * k + k * k) * norm;
    return t;
}

}  // namespace machine
