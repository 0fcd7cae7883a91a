// pengorm-soak: random whole games on the headless PC, meant for the sanitized build.
//
//   pengorm-soak [GAMES] [--first SEED] [--jobs N] [--data DIR]   games of seeds FIRST.. (1..)
//   pengorm-soak --seed SEED [--data DIR]                         that game alone, in detail
//
// Each game is made from its seed: the shipped data, a random board (full, holed
// or no border, LF or CR LF, every colour class at cell centres) or a crowded one
// (0 to 6 free cells); random keys or the greedy player; at most cap_frames frames.
// It prints how the games ended, the longest and the highest score, and the seed
// of every failure. Exit status 0 when no game failed.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "game/game.h"
#include "graphics/cells.h"
#include "tests/bot.h"
#include "tests/relay.h"
#include "tools/pcx_writer.h"

namespace {

constexpr long cap_frames = 20'000;               // then Esc is typed
constexpr long after_esc_frames = 50;             // a game still running this long after it fails
constexpr long draws_per_frame = 1'000'000;       // a placement that draws this many in one frame fails
constexpr unsigned eat_divisor = 1193181 / 2000;  // the eat tone

enum class End { death, esc, no_free_cell, cap };
constexpr const char* end_names[] = {"death", "Esc", "no free cell", "cap"};

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// --- the game's data, made from the seed ---

using Rng = std::mt19937_64;

int pick(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
bool chance(Rng& rng, double p) { return std::bernoulli_distribution(p)(rng); }

// A colour of a class (graphics/cells.h): 0 free, 1..23 deadly, 48..54 money, any other blocking.
enum Class { free_c, deadly_c, money_c, blocking_c };
std::uint8_t colour_of(Rng& rng, int cls)
{
    switch (cls) {
    case free_c:
        return 0;
    case deadly_c:
        return static_cast<std::uint8_t>(pick(rng, 1, 23));
    case money_c:
        return static_cast<std::uint8_t>(pick(rng, 48, 54));
    default: {
        int c = pick(rng, 24, 248);  // 24..47 and 55..255
        return static_cast<std::uint8_t>(c < 48 ? c : c + 7);
    }
    }
}

void fill_cell(picture::Image& im, int cx, int cy, std::uint8_t c)
{
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            im.at(cx * 8 + i, cy * 8 + j) = c;
}

// The strip: wall, segment, three slimes, three coins; mostly of their usual
// class, sometimes of any, sometimes speckled.
void strip(Rng& rng, picture::Image& im)
{
    const int usual[8] = {deadly_c, blocking_c, deadly_c, deadly_c, deadly_c, money_c, money_c, money_c};
    for (int k = 0; k < 8; ++k) {
        const int cls = chance(rng, 0.85) ? usual[k] : pick(rng, 0, 3);
        fill_cell(im, k, 0, colour_of(rng, cls));
        if (chance(rng, 0.1))
            im.at(k * 8 + pick(rng, 0, 7), pick(rng, 0, 7)) = colour_of(rng, pick(rng, 0, 3));
    }
}

// Cells of every class at random shares; a few carry another colour at the centre only.
picture::Image random_picture(Rng& rng)
{
    picture::Image im;
    double weight[4] = {static_cast<double>(pick(rng, 20, 100)), static_cast<double>(pick(rng, 0, 15)),
                        static_cast<double>(pick(rng, 0, 8)), static_cast<double>(pick(rng, 0, 30))};
    std::discrete_distribution<int> cls(std::begin(weight), std::end(weight));
    for (int cy = 0; cy < 25; ++cy)
        for (int cx = 0; cx < 40; ++cx) {
            fill_cell(im, cx, cy, colour_of(rng, cls(rng)));
            if (chance(rng, 0.03))
                im.at(cx * 8 + 4, cy * 8 + 4) = colour_of(rng, pick(rng, 0, 3));
        }
    strip(rng, im);
    for (auto& c : im.palette)
        c = {static_cast<std::uint8_t>(pick(rng, 0, 255)), static_cast<std::uint8_t>(pick(rng, 0, 255)),
             static_cast<std::uint8_t>(pick(rng, 0, 255))};
    return im;
}

// Every cell blocking but for a few free ones anywhere (the start cell too).
picture::Image crowded_picture(Rng& rng, int free_cells)
{
    picture::Image im;
    for (int cy = 0; cy < 25; ++cy)
        for (int cx = 0; cx < 40; ++cx)
            fill_cell(im, cx, cy, colour_of(rng, blocking_c));
    strip(rng, im);
    for (int n = 0; n < free_cells; ++n)
        fill_cell(im, pick(rng, 0, 39), pick(rng, 1, 24), 0);
    return im;
}

// A full, holed or missing border, some walls inside, LF or CR LF line ends.
std::vector<unsigned char> random_level(Rng& rng)
{
    const int border = pick(rng, 0, 2);  // 0 full, 1 holed, 2 none
    const double inside = chance(rng, 0.5) ? 0.0 : pick(rng, 1, 15) / 100.0;
    const char* line_end = chance(rng, 0.5) ? "\r\n" : "\n";
    std::vector<unsigned char> out;
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool edge = x == 0 || y == 0 || x == 39 || y == 24;
            bool wall = edge ? border == 0 || (border == 1 && !chance(rng, 0.1)) : chance(rng, inside);
            if (x == 1 && y == 13)
                wall = wall && chance(rng, 0.05);  // the start cell, seldom walled
            out.push_back(wall ? '1' : '0');
        }
        out.insert(out.end(), line_end, line_end + std::strlen(line_end));
    }
    return out;
}

// --- one game ---

// Watches the game through the machine: the keys it reads, the draws of each
// frame, and whether an eat found no free cell left for the money.
class Watch final : public relay::Relay {
public:
    using Relay::Relay;

    int getch() override
    {
        const int code = pc_.getch();
        if (code == 27)
            esc_read = true;
        return code;
    }
    int random(int n) override
    {
        if (++draws_this_frame > draws_per_frame)
            throw Failure("more than " + std::to_string(draws_per_frame) + " random numbers in one frame");
        const int v = pc_.random(n);
        if (v < 0 || v >= n)
            throw Failure("random(" + std::to_string(n) + ") gave " + std::to_string(v));
        return v;
    }

    bool esc_read = false;
    bool found_no_cell = false;
    long eats = 0;
    long draws_this_frame = 0;

protected:
    void speaker_on(unsigned divisor) override
    {
        if (divisor == eat_divisor) {
            ++eats;
            // The money is placed next, on this very screen: is any cell centre free?
            bool any = false;
            const unsigned char* vga = pc_.frame_buffer();
            for (i16 y = 0; y < 200 && !any; y += 8)
                for (i16 x = 0; x < 320 && !any; x += 8)
                    any = ledig(lasfarg(vga, x, y));
            found_no_cell = found_no_cell || !any;
        }
        Relay::speaker_on(divisor);
    }
};

struct Result {
    End end = End::death;
    long frames = 0;
    int score = 0;
    std::string what;  // how the game was made
};

const std::array<machine::Keystroke, 13> key_table = {machine::keys::q,
                                                      machine::keys::shift_q,
                                                      machine::keys::aring,
                                                      machine::keys::shift_aring,
                                                      machine::keys::enter,
                                                      machine::keys::up,
                                                      machine::keys::left,
                                                      machine::keys::right,
                                                      machine::keys::down,
                                                      machine::keys::f12,
                                                      machine::keys::alt_f10,
                                                      machine::Keystroke{32, 0x39},
                                                      machine::Keystroke{97, 0x1E}};

Result play(std::uint64_t seed, const std::string& data_dir)
{
    Rng rng(seed);
    Result r;
    machine::HeadlessPc pc(static_cast<std::uint32_t>(rng()));
    pc.set_logging(false);

    const int board = pick(rng, 0, 3);
    if (board == 0) {
        pc.use_directory(data_dir);
        r.what = "shipped data";
    } else {
        const int free_cells = pick(rng, 0, 6);
        const auto im = board == 3 ? crowded_picture(rng, free_cells) : random_picture(rng);
        pc.add_file("tovkel01.dat", picture::write_pcx(im));
        const auto level = random_level(rng);
        pc.add_file("tovkel02.dat", level);
        r.what = (board == 3 ? "crowded board, " + std::to_string(free_cells) + " free cells" : "random board") +
                 std::string(std::find(level.begin(), level.end(), '\r') == level.end() ? ", LF" : ", CR LF");
    }

    const bool greedy = chance(rng, 0.4);
    const double key_rate = greedy ? 0.0 : std::array{0.02, 0.1, 0.3, 0.7}[static_cast<std::size_t>(pick(rng, 0, 3))];
    const double esc_share = chance(rng, 0.5) ? 0.0 : 0.02;
    r.what += greedy ? ", greedy player" : ", random keys";

    Watch watch(pc);
    bot::Player player(pc);
    pc.on_retrace([&](const machine::HeadlessPc& m) {
        watch.draws_this_frame = 0;
        const long k = m.retraces_seen();
        if (k >= cap_frames + after_esc_frames)
            throw Failure("still running " + std::to_string(after_esc_frames) + " frames after Esc");
        if (k == cap_frames) {
            pc.type(machine::keys::esc);
            return;
        }
        if (greedy)
            player.look(m);
        else if (chance(rng, key_rate))
            pc.type(chance(rng, esc_share) ? machine::keys::esc
                                           : key_table[static_cast<std::size_t>(pick(rng, 0, key_table.size() - 1))]);
    });
    game::run(watch);

    r.frames = pc.retraces_seen();
    // The score is a 16-bit int, as on DOS: it wraps past 32,767.
    const int expected = static_cast<std::int16_t>(watch.eats);
    const std::string line = "Your Score: " + std::to_string(expected) + "\n";
    if (pc.console_text() != line)
        throw Failure("the console shows \"" + pc.console_text() + "\", not \"" + line.substr(0, line.size() - 1) +
                      "\"");
    if (pc.mode() != machine::mode_text)
        throw Failure("the game ended in mode " + std::to_string(pc.mode()));
    r.score = expected;
    r.end = watch.found_no_cell || r.frames == 0 ? End::no_free_cell
            : watch.esc_read                     ? (r.frames >= cap_frames ? End::cap : End::esc)
                                                 : End::death;
    return r;
}

// --- many games ---

// The seeds being played, for a sanitizer's or a signal's report.
constexpr int max_jobs = 64;
std::atomic<std::uint64_t> playing[max_jobs];
int jobs_running = 0;

void on_fatal(int sig)
{
    char buf[96];
    for (int j = 0; j < jobs_running; ++j) {
        const std::uint64_t s = playing[j].load();
        if (s == 0)
            continue;
        int n = std::snprintf(buf, sizeof buf, "soak: game seed %llu was running; replay: pengorm-soak --seed %llu\n",
                              static_cast<unsigned long long>(s), static_cast<unsigned long long>(s));
        if (n > 0 && write(2, buf, static_cast<std::size_t>(n)) < 0)
            break;
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

struct Totals {
    long games = 0, frames = 0;
    long ends[4] = {};
    Result longest, best;
    std::uint64_t longest_seed = 0, best_seed = 0;
    std::vector<std::string> failures;
};

int usage()
{
    std::fprintf(stderr,
                 "usage: pengorm-soak [GAMES] [--first SEED] [--jobs N] [--data DIR] | --seed SEED [--data DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    long games = 1000;
    std::uint64_t first = 1;
    long one = -1;
    int jobs = static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    std::string data_dir = PENGORM_BUILD_DATA_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool value = i + 1 < argc;
        if (a == "--first" && value)
            first = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--seed" && value)
            one = std::strtol(argv[++i], nullptr, 10);
        else if (a == "--jobs" && value)
            jobs = std::clamp(std::atoi(argv[++i]), 1, max_jobs);
        else if (a == "--data" && value)
            data_dir = argv[++i];
        else if (!a.empty() && a[0] != '-')
            games = std::atol(a.c_str());
        else
            return usage();
    }
    // A sanitizer reports a fault itself and then aborts (abort_on_error=1): its
    // own handlers stay, and the abort says which games were running.
#if defined(__SANITIZE_ADDRESS__)
    signal(SIGABRT, on_fatal);
#else
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        signal(sig, on_fatal);
#endif

    if (one >= 0) {
        jobs_running = 1;
        playing[0] = static_cast<std::uint64_t>(one);
        try {
            const Result r = play(static_cast<std::uint64_t>(one), data_dir);
            std::printf("seed %ld: %s; ended by %s after %ld frames, score %d\n", one, r.what.c_str(),
                        end_names[static_cast<int>(r.end)], r.frames, r.score);
            return 0;
        } catch (const std::exception& e) {
            std::printf("seed %ld: FAILED: %s\n", one, e.what());
            return 1;
        }
    }

    const auto started = std::chrono::steady_clock::now();
    std::atomic<long> next{0};
    std::mutex lock;
    Totals t;
    jobs_running = jobs;
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j)
        workers.emplace_back([&, j] {
            for (long i; (i = next++) < games;) {
                const std::uint64_t seed = first + static_cast<std::uint64_t>(i);
                playing[j] = seed;
                Result r;
                std::string failed;
                try {
                    r = play(seed, data_dir);
                } catch (const std::exception& e) {
                    failed = e.what();
                }
                std::lock_guard<std::mutex> hold(lock);
                ++t.games;
                if (!failed.empty()) {
                    t.failures.push_back("seed " + std::to_string(seed) + ": " + failed);
                    continue;
                }
                t.frames += r.frames;
                ++t.ends[static_cast<int>(r.end)];
                if (r.frames > t.longest.frames)
                    t.longest = r, t.longest_seed = seed;
                if (r.score > t.best.score || t.best_seed == 0)
                    t.best = r, t.best_seed = seed;
            }
            playing[j] = 0;
        });
    for (auto& w : workers)
        w.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::printf("soak: %ld games (seeds %llu..%llu), %ld frames, %.1f s on %d threads\n", t.games,
                static_cast<unsigned long long>(first), static_cast<unsigned long long>(first + games - 1), t.frames,
                seconds, jobs);
    std::printf("ended: death %ld, Esc %ld, no free cell %ld, cap %ld (%ld frames)\n", t.ends[0], t.ends[1], t.ends[2],
                t.ends[3], cap_frames);
    std::printf("longest game: %ld frames, seed %llu (%s)\n", t.longest.frames,
                static_cast<unsigned long long>(t.longest_seed), t.longest.what.c_str());
    std::printf("highest score: %d, seed %llu (%s)\n", t.best.score, static_cast<unsigned long long>(t.best_seed),
                t.best.what.c_str());
    std::printf("failures: %zu\n", t.failures.size());
    for (const auto& f : t.failures)
        std::printf("  %s; replay: pengorm-soak --seed %s\n", f.c_str(), f.substr(5, f.find(':') - 5).c_str());
    return t.failures.empty() ? 0 : 1;
}
