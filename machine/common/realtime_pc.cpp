// The real-time PC's machine calls: everything but the host's own sleeping,
// drawing, input and sound.
#include "machine/common/realtime_pc.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>
#include <string>

#include "machine/common/data_file.h"
#include "machine/common/vga_timing.h"

namespace machine {

namespace {

constexpr std::int64_t dac_show_ns = 15'000'000;       // DAC changes during waits show at about 60 Hz
constexpr std::int64_t blink_ns = 8 * vga::period_ns;  // the cursor blinks at the frame rate / 16
constexpr std::int64_t forever = std::numeric_limits<std::int64_t>::max() / 4;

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

bool cursor_at(std::int64_t t_ns) { return (t_ns / blink_ns) % 2 == 0; }

}  // namespace

RealtimePc::RealtimePc(Options options) : options_(std::move(options)), vram_(frame_buffer_size, 0)
{
    gen_.seed(1);
    // The DOS screen the game was started from: the command line just typed, in colour 7.
    picture_.mode = mode_text;
    picture_.dac = default_text_dac();
    picture_.text.clear();
    picture_.text.write(options_.command_line);
    picture_.text.write("\n");
}

void RealtimePc::attach(Host& host)
{
    host_ = &host;
    last_publish_ns_ = running_now();
    picture_.cursor_on = cursor_at(last_publish_ns_);
}

std::int64_t RealtimePc::running_now() { return host_->now_ns() - hidden_ns_; }

void RealtimePc::check_halt()
{
    if (std::optional<int> signal = host_->halt_requested()) {
        host_->silence();
        throw Halt(*signal);
    }
}

bool RealtimePc::running_out()
{
    if (!running_out_ && printed_ && host_->halt_requested()) {
        host_->silence();
        running_out_ = true;
    }
    return running_out_;
}

void RealtimePc::suspend(Pause why)
{
    suspend_asked_ |= static_cast<unsigned>(why);
    host_->wake();
}

void RealtimePc::resume(Pause why)
{
    suspend_asked_ &= ~static_cast<unsigned>(why);
    host_->wake();
}

void RealtimePc::pause_while_suspended()
{
    if (suspend_asked_ == 0)
        return;
    const std::int64_t start = host_->now_ns();
    post_sound(start, host_->speaker_earliest_ns(), 0);
    while (suspend_asked_ != 0 && !running_out()) {
        check_halt();
        host_->sleep_until(start + forever, false);
    }
    // The hidden span is no time at all to the game: its deadlines, its retraces
    // and the speaker's note go on from where they stood.
    hidden_ns_ += host_->now_ns() - start;
    if (divisor_ != 0)
        change_speaker(divisor_);
}

void RealtimePc::wait_until(std::int64_t deadline_ns, bool for_key)
{
    for (;;) {
        if (running_out())
            return;
        check_halt();
        if (suspend_asked_ != 0) {
            pause_while_suspended();
            continue;  // a halt may have ended the pause
        }
        const std::int64_t now = running_now();
        publish_if_due(now);
        if (now >= deadline_ns || (for_key && key_waiting()))
            return;
        std::int64_t next = deadline_ns;
        bool exact = !for_key;
        auto sooner = [&](std::int64_t t) {
            if (t < next) {
                next = t;
                exact = false;
            }
        };
        if (dirty_)
            sooner(last_publish_ns_ + dac_show_ns);
        if (picture_.mode != mode_graphics)
            sooner((now / blink_ns + 1) * blink_ns);
        host_->sleep_until(next + hidden_ns_, exact);
    }
}

void RealtimePc::publish(std::int64_t now)
{
    if (picture_.mode == mode_graphics) {
        if (!pixels_set_ || !std::equal(picture_.pixels.begin(), picture_.pixels.end(), vram_.begin())) {
            std::copy_n(vram_.begin(), screen_bytes, picture_.pixels.begin());
            pixels_set_ = true;
            dirty_ = true;
        }
    } else {
        picture_.cursor_on = cursor_at(now);
    }
    if (dirty_)
        host_->show(picture_);
    dirty_ = false;
    last_publish_ns_ = now;
}

void RealtimePc::publish_if_due(std::int64_t now)
{
    if (picture_.mode != mode_graphics && cursor_at(now) != picture_.cursor_on)
        dirty_ = true;
    if (dirty_ && now - last_publish_ns_ >= dac_show_ns)
        publish(now);
}

void RealtimePc::set_mode(int mode)
{
    check_halt();
    picture_.set_mode(mode, vram_.data());
    dirty_ = true;
}

void RealtimePc::set_dac(int reg, int red, int green, int blue)
{
    picture_.set_dac(reg, red, green, blue);
    dirty_ = true;
}

unsigned char RealtimePc::read_input_status()
{
    check_halt();
    pause_while_suspended();
    const std::int64_t now = running_now();
    // A poll that sees no change sleeps to the bit's next change itself: a host
    // wakes late, never early, and a retrace it oversleeps is still reported.
    GameClock::Poll poll = clock_.read_input_status(now, 0);
    if (poll.began) {
        ++frames_;
        publish(now);
        host_->frame_seen(host_->now_ns(), poll.retrace_no, picture_.mode);
    } else if (poll.look_ns >= 0) {
        wait_until(poll.look_ns);
    }
    return poll.retrace ? retrace_bit : 0;
}

void RealtimePc::delay(int ms)
{
    if (running_out())
        return;
    check_halt();
    if (ms <= 0)
        return;
    // An absolute deadline on the game's clock: the last oversleep is made up here.
    const std::int64_t deadline = clock_.delay_deadline(running_now(), ms);
    wait_until(deadline);
    clock_.delay_done(deadline, running_now());
}

void RealtimePc::run_typematic(std::int64_t host_ns)
{
    typematic_.run_due(host_ns, [this](int key) {
        if (auto stroke = pc_keystroke(static_cast<KeyUsage>(key), mods_))
            buffer_.push(*stroke);
    });
}

std::optional<Keystroke> RealtimePc::key_down(KeyUsage key, Modifiers mods, bool repeat)
{
    std::optional<Keystroke> stroke = pc_keystroke(key, mods);
    {
        std::lock_guard lock(keys_mutex_);
        const std::int64_t now = host_->now_ns();
        run_typematic(now);  // the repeats due before this key, in their place
        mods_ = mods;
        if (repeat)
            return stroke;  // the host's repeat: the PC keyboard makes its own
        typematic_.press(static_cast<int>(key), now);
        if (stroke)
            buffer_.push(*stroke);  // a full buffer drops the keystroke, as the BIOS does
    }
    if (waiting_for_key_)
        host_->wake();
    return stroke;
}

void RealtimePc::key_up(KeyUsage key, Modifiers mods)
{
    std::lock_guard lock(keys_mutex_);
    run_typematic(host_->now_ns());
    mods_ = mods;
    typematic_.release(static_cast<int>(key));
}

void RealtimePc::release_keys()
{
    std::lock_guard lock(keys_mutex_);
    run_typematic(host_->now_ns());
    typematic_.release_all();
}

bool RealtimePc::key_waiting()
{
    host_->pump_input();
    std::lock_guard lock(keys_mutex_);
    run_typematic(host_->now_ns());
    return buffer_.waiting();
}

int RealtimePc::kbhit()
{
    check_halt();
    publish_if_due(running_now());
    return key_waiting() ? -1 : 0;
}

int RealtimePc::getch()
{
    int code = -1;
    while (code < 0) {
        check_halt();
        host_->pump_input();
        std::int64_t next_repeat = -1;
        {
            std::lock_guard lock(keys_mutex_);
            run_typematic(host_->now_ns());
            code = buffer_.take();
            next_repeat = typematic_.next_ns();
        }
        if (code >= 0)
            break;
        // Until a key comes (the host wakes the wait) or the held one repeats.
        waiting_for_key_ = true;
        wait_until(next_repeat >= 0 ? next_repeat - hidden_ns_ : forever, true);
        waiting_for_key_ = false;
    }
    return code;
}

void RealtimePc::randomize()
{
    seed(static_cast<std::uint32_t>(host_->now_ns()) ^ static_cast<std::uint32_t>(std::time(nullptr)));
}

void RealtimePc::seed(std::uint32_t value)
{
    last_seed_ = value;
    gen_.seed(value);
}

int RealtimePc::random(int n)
{
    check_halt();  // the placements loop on random alone
    return scale_random(gen_.next(), n);
}

void RealtimePc::write_text(std::string_view text)
{
    check_halt();
    picture_.text.write(text);
    std::fwrite(text.data(), 1, text.size(), stdout);  // a terminal, or the browser's console
    std::fflush(stdout);
    dirty_ = true;
    printed_ = true;
}

std::unique_ptr<DataFile> RealtimePc::open_data_file(const char* name)
{
    std::unique_ptr<DataFile> file = open_file(options_.data_dir / name);
    if (!file)
        return nullptr;
    return std::make_unique<HaltingFile>(std::move(file), [this] { check_halt(); });
}

void RealtimePc::post_sound(std::int64_t stamp_ns, std::int64_t at_ns, unsigned divisor)
{
    SpeakerChange change{at_ns, stamp_ns, divisor, false};
    const std::int64_t earliest = host_->speaker_earliest_ns();
    if (change.at_ns < earliest) {
        change.late = true;
        change.at_ns = earliest;
        ++late_changes_;
    }
    change.at_ns = std::max(change.at_ns, last_sound_ns_);  // the speaker's changes stay in their order
    last_sound_ns_ = change.at_ns;
    host_->speaker(change);
}

void RealtimePc::change_speaker(unsigned divisor)
{
    divisor_ = divisor;
    if (running_out_)
        return;
    // Stamped on the game's clock, so a note lasts its time on it however the host slept.
    const std::int64_t stamp = clock_.game_now(running_now()) + hidden_ns_;
    post_sound(stamp, stamp + host_->speaker_lead_ns(), divisor);
}

void RealtimePc::speaker_on(unsigned divisor) { change_speaker(divisor); }

void RealtimePc::speaker_off() { change_speaker(0); }

}  // namespace machine
