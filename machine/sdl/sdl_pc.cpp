// The SDL PC's game-thread half: the real clock, port 3DAh, the keyboard reads,
// the text screen and the DAC; the window and the sound live on their own threads.
#include "machine/sdl/sdl_pc.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <functional>

#include "machine/common/data_file.h"
#include "machine/common/palette.h"
#include "machine/sdl/audio.h"
#include "machine/sdl/display.h"
#include "machine/common/real_clock.h"

namespace machine::sdl {

namespace {

std::atomic<int> halt_signal{0};  // lock-free, so a signal handler may store to it
static_assert(std::atomic<int>::is_always_lock_free);

constexpr std::int64_t ms_ns = 1'000'000;
constexpr std::int64_t pump_ns = 10 * ms_ns;      // a wait looks for a halt at least this often
constexpr std::int64_t dac_show_ns = 15 * ms_ns;  // DAC changes during waits show at about 60 Hz
constexpr std::int64_t edge_margin_ns = 200'000;  // a poll sleeps to this short of the next edge, then spins

constexpr const char* title = "Snake \xE2\x80\x94 Q turns left, \xC3\x85 (right of P) turns right, Esc ends";

// A data file whose reads look for a halt first: a close or a signal is
// honoured even while the loader works through a long file.
class HaltingFile final : public DataFile {
public:
    HaltingFile(std::unique_ptr<DataFile> file, std::function<void()> check)
        : file_(std::move(file)), check_(std::move(check))
    {
    }
    std::size_t read(unsigned char* buffer, std::size_t size) override
    {
        check_();
        return file_->read(buffer, size);
    }

private:
    std::unique_ptr<DataFile> file_;
    std::function<void()> check_;
};

}  // namespace

void request_halt(int signal) { halt_signal.store(signal, std::memory_order_relaxed); }

SdlPc::SdlPc(Options options) : options_(std::move(options)), vram_(frame_buffer_size, 0)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the executable handles SIGINT and SIGTERM itself
    tighten_timer_slack();
    gen_.seed(1);

    // The DOS screen the game was started from: the command line just typed, in colour 7.
    picture_.mode = mode_text;
    picture_.dac = default_text_dac();
    picture_.text.clear();
    picture_.text.write(options_.command_line);
    picture_.text.write("\n");

    display_ = std::make_unique<Display>(title, options_.fullscreen, picture_);
    publish();
    audio_ = std::make_unique<Audio>(options_.audio);
    if (!options_.frame_log.empty())
        frame_log_.open(options_.frame_log);
}

SdlPc::~SdlPc()
{
    if (audio_)
        audio_->stop();
    if (frame_log_.is_open())
        frame_log_ << "# audio_latency_ms " << audio_latency_ms() << "\n# late_sound_changes " << late_sound_changes()
                   << "\n# renderer " << renderer_name() << "\n";
    audio_.reset();
    display_.reset();
    SDL_Quit();
}

double SdlPc::audio_latency_ms() const { return audio_->open() ? audio_->latency_ms() : 0.0; }
long SdlPc::late_sound_changes() const { return audio_->late_changes(); }
const std::string& SdlPc::renderer_name() const { return display_->renderer_name(); }

std::int64_t SdlPc::game_now() const { return clock_.game_now(now_ns()); }

void SdlPc::check_halt()
{
    int signal = halt_signal.load(std::memory_order_relaxed);
    if (signal == 0 && display_->interrupted())
        signal = SIGINT;  // Ctrl+C in the window is the terminal's Ctrl+C
    if (signal != 0 || display_->closed()) {
        audio_->stop();
        throw Halt(signal);
    }
}

void SdlPc::publish()
{
    if (picture_.mode == mode_graphics)
        std::copy_n(vram_.begin(), screen_bytes, picture_.pixels.begin());
    display_->show(picture_);
    dirty_ = false;
    last_publish_ns_ = now_ns();
}

void SdlPc::publish_if_due(std::int64_t now)
{
    if (dirty_ && now - last_publish_ns_ >= dac_show_ns)
        publish();
}

void SdlPc::wait_until(std::int64_t deadline_ns)
{
    for (;;) {
        check_halt();
        std::int64_t now = now_ns();
        publish_if_due(now);
        if (now >= deadline_ns)
            return;
        std::int64_t next = std::min(deadline_ns, now + pump_ns);
        if (dirty_)
            next = std::min(next, last_publish_ns_ + dac_show_ns);
        sleep_until_ns(next);
    }
}

void SdlPc::log_frame(std::int64_t t_ns)
{
    if (frame_log_.is_open())
        frame_log_ << t_ns << std::endl;  // flushed: the benchmark may stop the game any time
}

void SdlPc::set_mode(int mode)
{
    check_halt();
    picture_.set_mode(mode, vram_.data());
    dirty_ = true;
}

void SdlPc::set_dac(int reg, int red, int green, int blue)
{
    picture_.set_dac(reg, red, green, blue);
    dirty_ = true;
}

unsigned char SdlPc::read_input_status()
{
    check_halt();
    GameClock::Poll poll = clock_.read_input_status(now_ns(), edge_margin_ns);
    if (poll.began) {
        publish();
        log_frame(now_ns());
    } else if (poll.look_ns >= 0) {
        wait_until(poll.look_ns);
    }
    const unsigned char status = poll.retrace ? retrace_bit : 0;
    options_.replay.status(status);
    return status;
}

void SdlPc::delay(int ms)
{
    check_halt();
    if (ms <= 0)
        return;
    // An absolute deadline on the game's clock: the last oversleep is made up here.
    std::int64_t deadline = clock_.delay_deadline(now_ns(), ms);
    wait_until(deadline);
    clock_.delay_done(deadline, now_ns());
}

int SdlPc::kbhit()
{
    check_halt();
    publish_if_due(now_ns());
    if (options_.replay.player && replay::esc_among([this] { return display_->take_code(); })) {
        audio_->stop();
        throw Halt(0);
    }
    return options_.replay.kbhit(display_->key_waiting());
}

int SdlPc::getch()
{
    if (options_.replay.player) {
        check_halt();
        return options_.replay.got(options_.replay.player->getch());
    }
    for (;;) {
        check_halt();
        int code = display_->take_code();
        if (code >= 0)
            return options_.replay.got(code);
        wait_until(now_ns() + pump_ns);
    }
}

void SdlPc::randomize()
{
    gen_.seed(options_.replay.seed(static_cast<std::uint32_t>(now_ns()) ^ static_cast<std::uint32_t>(std::time(nullptr))));
}

int SdlPc::random(int n)
{
    check_halt();  // the placements loop on random alone
    return scale_random(gen_.next(), n);
}

void SdlPc::write_text(std::string_view text)
{
    check_halt();
    picture_.text.write(text);
    options_.replay.text(text);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    dirty_ = true;
}

std::unique_ptr<DataFile> SdlPc::open_data_file(const char* name)
{
    std::unique_ptr<DataFile> file;
    if (auto it = options_.files.find(name); it != options_.files.end())
        file = std::make_unique<MemoryFile>(it->second);
    else
        file = open_file(options_.data_dir / name);
    if (!file)
        return nullptr;
    return std::make_unique<HaltingFile>(std::move(file), [this] { check_halt(); });
}

void SdlPc::speaker_on(unsigned divisor) { audio_->change(game_now(), divisor); }

void SdlPc::speaker_off() { audio_->change(game_now(), 0); }

}  // namespace machine::sdl
