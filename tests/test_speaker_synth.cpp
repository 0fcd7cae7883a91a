// The speaker's sound: pitch, timing to the sample whatever the block size, the
// click, level, aliasing, phase across pitch changes, silence and the queue.
#include "machine/common/speaker_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using machine::SpeakerSynth;
using Samples = std::vector<std::int16_t>;

constexpr int rate = 48000;
constexpr unsigned off = 0;

unsigned divisor_of(int hz) { return static_cast<unsigned>(1193181 / hz); }  // as sound() computes it
double tone_hz(int hz) { return SpeakerSynth::timer_hz / divisor_of(hz); }

struct Change {
    double at;
    unsigned divisor;
};

// Posts every change up front, then renders in blocks.
Samples render(const std::vector<Change>& changes, int length, int block = 480)
{
    SpeakerSynth synth(rate);
    for (const Change& c : changes)
        synth.post_at(c.at, c.divisor);
    Samples out(static_cast<std::size_t>(length));
    for (int first = 0; first < length; first += block)
        synth.render(out.data() + first, std::min(block, length - first), first);
    return out;
}

// Posts each change only just before the block that plays it, as the game does.
Samples render_just_in_time(const std::vector<Change>& changes, int length, int block)
{
    SpeakerSynth synth(rate);
    Samples out(static_cast<std::size_t>(length));
    std::size_t next = 0;
    for (int first = 0; first < length; first += block) {
        int n = std::min(block, length - first);
        for (; next < changes.size() && changes[next].at < first + n; ++next)
            synth.post_at(changes[next].at, changes[next].divisor);
        synth.render(out.data() + first, n, first);
    }
    return out;
}

Samples steady(int hz, int length = rate) { return render({{0, divisor_of(hz)}}, length); }

int peak(const Samples& s, std::size_t from, std::size_t to)
{
    int p = 0;
    for (std::size_t i = from; i < to; ++i)
        p = std::max(p, std::abs(int{s[i]}));
    return p;
}

int largest_step(const Samples& s, std::size_t from, std::size_t to)
{
    int p = 0;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i)
        p = std::max(p, std::abs(s[i] - s[i - 1]));
    return p;
}

// Frequency from the rising zero crossings, interpolated between samples.
double measured_hz(const Samples& s, std::size_t from)
{
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = from + 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) {
            double t = static_cast<double>(i - 1) + s[i - 1] / static_cast<double>(s[i - 1] - s[i]);
            if (first < 0)
                first = t;
            last = t;
            ++crossings;
        }
    return crossings < 2 ? 0 : (crossings - 1) * rate / (last - first);
}

// Share of a window's energy that lies off the tone's harmonics (and DC), in dB:
// aliases of a sampled square fall between them. 1 Hz bins, Blackman-Harris window.
double off_harmonic_db(const Samples& s, std::size_t from, double f0)
{
    constexpr std::size_t n = rate;
    std::vector<double> x(n);
    double total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double a = 2 * std::numbers::pi * static_cast<double>(i) / n;
        double w = 0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a);
        x[i] = w * s[from + i];
        total += x[i] * x[i];
    }
    double on_harmonics = 0;
    for (int k = 0; k * f0 < rate / 2.0; ++k)
        for (int bin = static_cast<int>(std::lround(k * f0)) - 8; bin <= std::lround(k * f0) + 8; ++bin) {
            if (bin < 0 || bin > rate / 2)
                continue;
            std::complex<double> turn = std::polar(1.0, -2 * std::numbers::pi * bin / n), phasor = 1, sum = 0;
            for (std::size_t i = 0; i < n; ++i, phasor *= turn)
                sum += x[i] * phasor;
            on_harmonics += (bin == 0 || bin == rate / 2 ? 1 : 2) * std::norm(sum) / n;
        }
    return 10 * std::log10(std::max(total - on_harmonics, 1e-30) / total);
}

// Amplitude of the component at f Hz in a window of one second.
double amplitude(const Samples& s, std::size_t from, double f)
{
    std::complex<double> turn = std::polar(1.0, -2 * std::numbers::pi * f / rate), phasor = 1, sum = 0;
    double weights = 0;
    for (std::size_t i = 0; i < rate; ++i, phasor *= turn) {
        double a = 2 * std::numbers::pi * static_cast<double>(i) / rate;
        double w = 0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a);
        sum += w * s[from + i] * phasor;
        weights += w;
    }
    return 2 * std::abs(sum) / weights;
}

// --- pitch and level -------------------------------------------------------

class Pitch : public ::testing::TestWithParam<int> {};

TEST_P(Pitch, SoundsAtTheTimersFrequency)
{
    const int hz = GetParam();
    EXPECT_NEAR(measured_hz(steady(hz), rate / 10), tone_hz(hz), tone_hz(hz) * 0.001);
}

INSTANTIATE_TEST_SUITE_P(GameTones, Pitch, ::testing::Values(2000, 800, 650, 400),
                         [](const auto& info) { return std::to_string(info.param) + "Hz"; });

class Level : public ::testing::TestWithParam<int> {};

TEST_P(Level, PeaksNearMinus12DbfsWithoutAPopAtTheStart)
{
    Samples s = steady(GetParam());
    int settled = peak(s, rate / 4, s.size());
    double dbfs = 20 * std::log10(settled / 32767.0);
    EXPECT_GT(dbfs, -13.5);
    EXPECT_LT(dbfs, -10.5);
    // The first half cycle charges the cone from rest: a little over, never a thump.
    EXPECT_LE(peak(s, 0, rate / 100), settled * 1.15) << "the first 10 ms";
}

// The tones the game holds (400 Hz only ever clicks).
INSTANTIATE_TEST_SUITE_P(HeldTones, Level, ::testing::Values(2000, 800, 650),
                         [](const auto& info) { return std::to_string(info.param) + "Hz"; });

struct ConeCase {
    int hz;
    double db;  // the fundamental's level against 800 Hz's, as the analogue filters give it
};

void PrintTo(const ConeCase& c, std::ostream* out) { *out << c.hz << " Hz at " << c.db << " dB"; }

class Cone : public ::testing::TestWithParam<ConeCase> {};

// A small speaker: 1st-order roll-off below ~120 Hz, 2nd-order above ~4.3 kHz.
TEST_P(Cone, ShapesTheToneLikeASmallSpeaker)
{
    auto fundamental = [](int hz) { return amplitude(steady(hz, rate + rate / 4), rate / 4, tone_hz(hz)); };
    double db = 20 * std::log10(fundamental(GetParam().hz) / fundamental(800));
    EXPECT_NEAR(db, GetParam().db, 1.5);  // a cone's roll-off, not a filter's exact curve
}

INSTANTIATE_TEST_SUITE_P(Response, Cone,
                         ::testing::Values(ConeCase{60, -6.9}, ConeCase{120, -2.9}, ConeCase{4300, -2.9},
                                           ConeCase{8600, -12.4}),
                         [](const auto& info) { return std::to_string(info.param.hz) + "Hz"; });

TEST(SpeakerSynth, EdgesAreBandLimited)
{
    // 2,000 Hz: the 13th harmonic and up fold back between the harmonics.
    Samples s = steady(2000, rate + rate / 4);
    double alias_db = off_harmonic_db(s, rate / 4, tone_hz(2000));
    EXPECT_LT(alias_db, -70);  // rounding to 16 bits alone leaves about -85 dB

    // The same measure on hard edges sampled as they fall shows what it catches.
    Samples hard(rate);
    double period = rate / tone_hz(2000);
    for (std::size_t i = 0; i < hard.size(); ++i)
        hard[i] = std::fmod(static_cast<double>(i) + 0.3, period) < period / 2 ? 8000 : -8000;
    EXPECT_GT(off_harmonic_db(hard, 0, tone_hz(2000)), -30);
}

// --- timing ------------------------------------------------------------------

// A script of the game's sounds at awkward positions: a bare click, an eat tone
// that ends in the click, the jingle.
std::vector<Change> game_sounds()
{
    constexpr double ms = rate / 1000.0;
    std::vector<Change> c{{100.5, divisor_of(400)}, {100.7, off}};
    double eat = 3408.25;
    c.insert(c.end(), {{eat, divisor_of(2000)}, {eat + 70 * ms, divisor_of(400)}, {eat + 70 * ms + 0.2, off}});
    double jingle = eat + 170 * ms;
    for (int hz : {800, 800, 650}) {
        c.insert(c.end(), {{jingle, divisor_of(hz)}, {jingle + 100 * ms, off}});
        jingle += 120 * ms;
    }
    return c;
}

TEST(SpeakerSynth, OutputDoesNotDependOnTheBlockSize)
{
    const auto script = game_sounds();
    const int length = rate;
    Samples reference = render(script, length, 4096);
    ASSERT_GT(peak(reference, 0, reference.size()), 5000);
    for (int block : {1, 37, 512, 4096}) {
        EXPECT_EQ(render(script, length, block), reference) << "posted ahead, blocks of " << block;
        EXPECT_EQ(render_just_in_time(script, length, block), reference) << "posted just in time, blocks of " << block;
    }
}

struct NoteCase {
    double on;
    int length;
    int hz;
};

void PrintTo(const NoteCase& c, std::ostream* out)
{
    *out << c.hz << " Hz for " << c.length << " samples from sample " << c.on;
}

// A sample position as a test name's part: 1000.25 is 1000p25.
std::string position_name(double at)
{
    std::ostringstream out;
    out << at;
    std::string name = out.str();
    std::replace(name.begin(), name.end(), '.', 'p');
    return name;
}

class NoteLength : public ::testing::TestWithParam<NoteCase> {};

// The off's effect is what the note lacks against the same tone left on; it is the
// same step as the onset, so the two are found the same way and lie length apart.
TEST_P(NoteLength, LastsItsLengthToTheSample)
{
    const auto [on, length, hz] = GetParam();
    Samples note = render({{on, divisor_of(hz)}, {on + length, off}}, 2 * rate);
    Samples held = render({{on, divisor_of(hz)}}, 2 * rate);
    const int threshold = static_cast<int>(SpeakerSynth::peak_level / 10);

    auto first_loud = [&](auto value) {
        for (std::size_t i = 0; i < note.size(); ++i)
            if (std::abs(value(i)) >= threshold)
                return static_cast<long>(i);
        return -1L;
    };
    long start = first_loud([&](std::size_t i) { return int{note[i]}; });
    long end = first_loud([&](std::size_t i) { return held[i] - note[i]; });
    ASSERT_GE(start, 0);
    EXPECT_EQ(end - start, length);
    EXPECT_EQ(peak(note, 0, static_cast<std::size_t>(std::floor(on))), 0) << "nothing before the note";
    EXPECT_GE(start, std::floor(on));
    EXPECT_LE(start, on + SpeakerSynth::latency_samples + 2) << "the fixed latency";
}

INSTANTIATE_TEST_SUITE_P(Notes, NoteLength,
                         ::testing::Values(NoteCase{1000, 4800, 800}, NoteCase{1000.25, 4800, 2000},
                                           NoteCase{20000.7, 4800, 650}, NoteCase{777, 960, 650},
                                           NoteCase{5000, 49, 400}),
                         [](const auto& info) {
                             return std::to_string(info.param.hz) + "Hz_" + std::to_string(info.param.length) +
                                    "_samples_at_" + position_name(info.param.on);
                         });

// Where a change lands between samples moves its sound by as much.
TEST(SpeakerSynth, FractionalPositionsMoveTheSoundByFractions)
{
    auto onset = [](double on) {
        Samples s = render({{on, divisor_of(400)}}, rate / 10);
        const double threshold = SpeakerSynth::peak_level / 4;
        std::size_t i = 1;
        while (s[i] < threshold)
            ++i;
        return static_cast<double>(i - 1) + (threshold - s[i - 1]) / (s[i] - s[i - 1]);
    };
    const double whole = onset(1000);
    for (double fraction : {0.125, 0.25, 0.5, 0.75, 0.9})
        EXPECT_NEAR(onset(1000 + fraction) - whole, fraction, 0.05) << fraction;  // read off a curved rise
}

// --- the click ---------------------------------------------------------------

TEST(SpeakerSynth, ABareClickIsAPulseOfAboutOneMillisecond)
{
    constexpr double at = 1000;
    Samples s = render({{at, divisor_of(400)}, {at + 0.2, off}}, rate / 10);  // off 4 us later
    int top = peak(s, 0, s.size());
    EXPECT_GT(top, SpeakerSynth::peak_level / 2);
    long wide = std::count_if(s.begin(), s.end(), [&](std::int16_t v) { return 2 * std::abs(int{v}) >= top; });
    EXPECT_GE(wide, rate * 0.0007);
    EXPECT_LE(wide, rate * 0.0013);
}

TEST(SpeakerSynth, TheClickThatEndsAToneStillSoundsOneMillisecond)
{
    constexpr double click = 4000;
    constexpr int latency = SpeakerSynth::latency_samples;
    Samples s = render({{0, divisor_of(2000)}, {click, divisor_of(400)}, {click + 0.2, off}}, rate / 10);
    EXPECT_GT(peak(s, click + latency + rate / 2000, click + latency + rate / 1000), SpeakerSynth::peak_level / 5)
        << "0.5 to 1 ms after the click";
}

// --- phase -------------------------------------------------------------------

TEST(SpeakerSynth, TheSameCountAgainDoesNotRestartTheTone)
{
    const unsigned d = divisor_of(800);
    Samples plain = render({{0, d}}, rate / 2);
    Samples again = render({{0, d}, {1234.56, d}, {7000, d}, {7000.5, d}}, rate / 2);
    EXPECT_EQ(again, plain);
}

struct PitchChange {
    int from_hz;
    int to_hz;
    double at;
};

void PrintTo(const PitchChange& c, std::ostream* out)
{
    *out << c.from_hz << " Hz to " << c.to_hz << " Hz at sample " << c.at;
}

class Phase : public ::testing::TestWithParam<PitchChange> {};

TEST_P(Phase, APitchChangeJumpsNoMoreThanASteadyTone)
{
    const auto [from_hz, to_hz, at] = GetParam();
    int steady_step =
        std::max(largest_step(steady(from_hz), rate / 4, rate), largest_step(steady(to_hz), rate / 4, rate));
    Samples s = render({{0, divisor_of(from_hz)}, {at, divisor_of(to_hz)}}, rate);
    EXPECT_LE(largest_step(s, rate / 4, s.size()), steady_step);
    EXPECT_NEAR(measured_hz(s, static_cast<std::size_t>(at) + rate / 10), tone_hz(to_hz), tone_hz(to_hz) * 0.001);
}

INSTANTIATE_TEST_SUITE_P(Changes, Phase,
                         ::testing::Values(PitchChange{2000, 400, 24000.3}, PitchChange{800, 650, 24000.8},
                                           PitchChange{650, 800, 24017}, PitchChange{400, 2000, 24100.5}),
                         [](const auto& info) {
                             return std::to_string(info.param.from_hz) + "Hz_to_" + std::to_string(info.param.to_hz) +
                                    "Hz_at_" + position_name(info.param.at);
                         });

// --- the stream ------------------------------------------------------------

TEST(SpeakerSynth, AChangeForAPlacePastSoundsAtOnce)
{
    SpeakerSynth synth(rate);
    Samples late(rate / 10), reference = render({{480, divisor_of(800)}}, rate / 10);
    synth.render(late.data(), 480, 0);
    synth.post(100, divisor_of(800));  // already rendered
    synth.render(late.data() + 480, static_cast<int>(late.size()) - 480, 480);
    EXPECT_EQ(late, reference);
}

TEST(SpeakerSynth, AGapInTheStreamKeepsTheTimerRunning)
{
    Samples whole = steady(800, rate / 2);
    SpeakerSynth synth(rate);
    synth.post(0, divisor_of(800));
    Samples gapped(whole.size());
    synth.render(gapped.data(), 480, 0);
    synth.render(gapped.data() + 9600, static_cast<int>(gapped.size()) - 9600, 9600);  // 200 ms skipped
    int differs = 0;
    for (std::size_t i = 9600 + rate / 50; i < whole.size(); ++i)  // once the cone has settled again
        differs = std::max(differs, std::abs(whole[i] - gapped[i]));
    EXPECT_LE(differs, 1);
}

// --- silence and the queue ---------------------------------------------------

// A native build tables the sound at the desktop's rate: exactly what the maths
// library works out, so the game sounds the same whether it was tabled or not.
TEST(SpeakerSynth, TheBuiltTablesAreTheComputedOnesBitForBit)
{
    const SpeakerSynth::Tables used = SpeakerSynth::tables(SpeakerSynth::tabled_rate);
    const SpeakerSynth::Tables computed = SpeakerSynth::compute_tables(SpeakerSynth::tabled_rate);
    for (std::size_t p = 0; p < used.blep.size(); ++p)
        for (std::size_t j = 0; j < used.blep[p].size(); ++j)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(used.blep[p][j]), std::bit_cast<std::uint32_t>(computed.blep[p][j]))
                << "phase " << p << ", tap " << j;
    const double SpeakerSynth::Tables::*coefficients[] = {
        &SpeakerSynth::Tables::hp_a,  &SpeakerSynth::Tables::lp_b0, &SpeakerSynth::Tables::lp_b1,
        &SpeakerSynth::Tables::lp_b2, &SpeakerSynth::Tables::lp_a1, &SpeakerSynth::Tables::lp_a2};
    for (std::size_t i = 0; i < std::size(coefficients); ++i)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(used.*coefficients[i]), std::bit_cast<std::uint64_t>(computed.*coefficients[i]))
            << "coefficient " << i;
}

TEST(SpeakerSynth, SettlesToExactZeros)
{
    Samples s = render(game_sounds(), 3 * rate);
    const double last_off = game_sounds().back().at;
    auto last_sound = std::find_if(s.rbegin(), s.rend(), [](std::int16_t v) { return v != 0; });
    ASSERT_NE(last_sound, s.rend());
    long last = std::distance(s.begin(), last_sound.base()) - 1;
    EXPECT_GT(last, last_off);
    EXPECT_LT(last, last_off + rate / 20) << "silent within 50 ms of the last off";
}

TEST(SpeakerSynth, AFullQueueDropsAndCountsTheRest)
{
    SpeakerSynth synth(rate);
    for (std::size_t i = 0; i < SpeakerSynth::queue_capacity + 3; ++i)
        synth.post(static_cast<std::int64_t>(i), i % 2 == 0 ? divisor_of(800) : off);
    EXPECT_EQ(synth.dropped(), 3);
    Samples s(SpeakerSynth::queue_capacity);
    synth.render(s.data(), static_cast<int>(s.size()), 0);
    synth.post(2000, divisor_of(800));
    EXPECT_EQ(synth.dropped(), 3) << "room again once rendered";
}

// The game thread posts while the audio thread renders: the same sound as one thread.
TEST(SpeakerSynth, PostingWhileRenderingGivesTheSameSound)
{
    std::vector<Change> script;
    for (int frame = 0; frame < 400; ++frame) {  // 14 frames a second, an eat tone every 5th
        double at = 3408.0 * frame + 0.37 * (frame % 7);
        if (frame % 5 == 1)
            script.push_back({at - 2000, divisor_of(2000)});
        script.push_back({at, divisor_of(400)});
        script.push_back({at + 0.2, off});
    }
    const int length = static_cast<int>(script.back().at) + rate / 10;
    constexpr int block = 480;
    Samples reference = render(script, length, block);

    SpeakerSynth synth(rate);
    std::atomic<std::int64_t> rendered{0};
    std::atomic<std::size_t> posted{0};
    std::thread game([&] {
        for (std::size_t i = 0; i < script.size(); ++i) {
            while (script[i].at > static_cast<double>(rendered.load()) + 10 * block)
                std::this_thread::yield();  // no further ahead than the game would be
            synth.post_at(script[i].at, script[i].divisor);
            posted.store(i + 1);
        }
    });
    Samples out(static_cast<std::size_t>(length));
    for (int first = 0; first < length; first += block) {
        int n = std::min(block, length - first);
        auto due = static_cast<std::size_t>(
            std::count_if(script.begin(), script.end(), [&](const Change& c) { return c.at < first + n; }));
        while (posted.load() < due)
            std::this_thread::yield();
        synth.render(out.data() + first, n, first);
        rendered.store(first + n);
    }
    game.join();
    EXPECT_EQ(synth.dropped(), 0);
    EXPECT_EQ(out, reference);
}

}  // namespace
