// The SDL PC's host half on the game's thread: sleeping on a wake-up that
// input, a close and a signal post; the window and the sound live on threads of their own.
#include "machine/sdl/sdl_pc.h"

#include <SDL.h>

#include <atomic>
#include <csignal>

#include "machine/common/real_clock.h"
#include "machine/sdl/audio.h"
#include "machine/sdl/display.h"
#include "machine/sdl/quiet_libraries.h"

namespace machine::sdl {

namespace {

std::atomic<int> halt_signal{0};  // lock-free, so a signal handler may store to it
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<Wake*> halt_wake{nullptr};  // the running PC's, for the handler to post
// Until the window is up the game's thread waits on SDL's start, which an X server
// that does not answer can hold for ever: a signal then ends the program itself.
std::atomic<bool> starting{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void request_halt(int signal)
{
    // Stored before the look at starting, which the start sets before it looks
    // here: a signal on any thread at any moment is seen by one of the two.
    halt_signal.store(signal);
    if (starting.load())
        end_now(128 + signal);  // nothing is open yet that needs closing
    if (Wake* wake = halt_wake.load())
        wake->post();  // async-signal-safe
}

SdlPc::SdlPc(Options options) : RealtimePc({options.command_line, options.data_dir}), volume_(options.volume)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the executable handles SIGINT and SIGTERM itself
    tighten_timer_slack();
    attach(*this);  // before the window, whose keys may come at once
    starting = true;
    if (const int signal = halt_signal.load(); signal != 0)
        end_now(128 + signal);  // it came before the start, which an X server may hold for ever
    PulseRuntime pulse;
    if (options.audio)
        pulse.prepare();  // while this is the only thread: it sets a variable of the environment
    try {
        display_ = std::make_unique<Display>(
            options.fullscreen, picture(), *this, [this] { wake(); },
            PlayerKeys(*this, std::move(options.extra_keys), std::move(options.comfort_keys), volume_,
                       std::move(options.on_print)));
    } catch (...) {
        starting = false;
        throw;
    }
    starting = false;
    audio_ = std::make_unique<Audio>(options.audio, volume_);
    pulse.done();
    if (!options.frame_log.empty())
        frame_log_ = std::fopen(options.frame_log.string().c_str(), "w");
    // Named for the handler only now that nothing left can throw, so a failed
    // start leaves it no wake-up to post to; a signal that came meanwhile was
    // stored before the handler looked, and is posted for here.
    halt_wake = &wake_;
    if (halt_signal.load() != 0)
        wake_.post();
}

SdlPc::~SdlPc()
{
    if (audio_)
        audio_->stop();
    if (frame_log_) {
        std::fprintf(frame_log_, "# audio_latency_ms %g\n# late_sound_changes %ld\n# renderer %s\n", audio_latency_ms(),
                     late_sound_changes(), renderer_name().c_str());
        std::fclose(frame_log_);
    }
    audio_.reset();
    display_.reset();
    halt_wake = nullptr;
    SDL_Quit();
}

double SdlPc::audio_latency_ms() const { return audio_->open() ? audio_->latency_ms() : 0.0; }
const std::string& SdlPc::renderer_name() const { return display_->renderer_name(); }

std::int64_t SdlPc::now_ns() { return machine::monotonic_ns(); }

void SdlPc::sleep_until(std::int64_t deadline_ns, bool) { wake_.sleep_until(deadline_ns); }

void SdlPc::wake() { wake_.post(); }

void SdlPc::show(const Picture& picture) { display_->show(picture); }

void SdlPc::frame_seen(std::int64_t host_ns, std::int64_t retrace_no, int)
{
    if (frame_log_) {  // when it was shown on the host, and which retrace it was on the game's clock
        std::fprintf(frame_log_, "%lld %lld\n", static_cast<long long>(host_ns), static_cast<long long>(retrace_no));
        std::fflush(frame_log_);  // the benchmark may stop the game any time
    }
}

std::optional<int> SdlPc::halt_requested()
{
    int signal = halt_signal.load(std::memory_order_relaxed);
    if (signal == 0 && display_->interrupted())
        signal = SIGINT;  // Ctrl+C in the window is the terminal's Ctrl+C
    if (signal != 0 || display_->closed())
        return signal;
    return std::nullopt;
}

std::int64_t SdlPc::speaker_lead_ns() { return audio_->lead_ns(); }
std::int64_t SdlPc::speaker_earliest_ns() { return audio_->earliest_ns(); }
void SdlPc::speaker(const SpeakerChange& change) { audio_->play(change); }
void SdlPc::silence() { audio_->stop(); }

}  // namespace machine::sdl
