// The real-time PC that the desktop and the page are both made of: the game's
// clock and its waits, port 3DAh, the mode and the DAC, delay, the keyboard with
// its typematic, randomize, the text screen and the speaker's timeline. What the
// two differ in is their Host: how it sleeps, shows a picture, reads input,
// learns of a halt and plays the speaker.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "machine/common/game_clock.h"
#include "machine/common/keyboard_buffer.h"
#include "machine/common/keymap.h"
#include "machine/common/picture.h"
#include "machine/common/random_generator.h"
#include "machine/common/typematic.h"
#include "machine/pc.h"

namespace machine {

// Thrown out of the game from whatever machine call it is in when the host asks
// for a halt (the window closed, a signal): the break key of this PC. The game
// holds nothing to release, so unwinding out of it is safe.
class Halt : public std::exception {
public:
    explicit Halt(int signal) : signal_(signal) {}
    int signal() const { return signal_; }  // 0: the window was closed; SIGINT also for Ctrl+C in it
    const char* what() const noexcept override { return "the program was ended"; }

private:
    int signal_;
};

// One change of the speaker, for the host to sound.
struct SpeakerChange {
    std::int64_t at_ns;     // host time it is to sound at: its stamp plus the lead, after the one before
    std::int64_t stamp_ns;  // host time the game made it, on its clock
    unsigned divisor;       // timer 2's divisor, 0: off
    bool late;              // it came after at_ns had already been rendered, and sounds as soon as it can
};

// What a real-time PC needs of the platform under it. The core calls all but
// wake() from the game's thread.
class Host {
public:
    virtual ~Host() = default;

    // The host's monotonic clock, in nanoseconds.
    virtual std::int64_t now_ns() = 0;

    // Returns at host time deadline_ns, or sooner once wake() is called (from any
    // thread, before or during the sleep). precise: the game's own deadline (a
    // delay's end, a retrace), where a host that can be exacter at a cost should be.
    virtual void sleep_until(std::int64_t deadline_ns, bool precise) = 0;
    virtual void wake() = 0;

    // Show this picture from now on (the latest one wins); it is drawn whole.
    virtual void show(const Picture& picture) = 0;

    // Called when the game's poll of 3DAh saw a retrace begin, after show():
    // retrace_no numbers the retraces on the game's clock, so that frames are
    // counted in retraces whatever the host's load.
    virtual void frame_seen(std::int64_t host_ns, std::int64_t retrace_no, int mode) = 0;

    // Called before each look at the keyboard: a host whose input does not come
    // on a thread or a callback of its own hands it to the core here.
    virtual void pump_input() {}

    // A halt asked for: the signal that asked (0: the window was closed), or nothing.
    virtual std::optional<int> halt_requested() = 0;

    // The speaker: how far ahead of its stamp a change sounds; the earliest host
    // time a change can still sound at; one change to sound; silence at once.
    virtual std::int64_t speaker_lead_ns() = 0;
    virtual std::int64_t speaker_earliest_ns() = 0;
    virtual void speaker(const SpeakerChange& change) = 0;
    virtual void silence() = 0;
};

class RealtimePc : public Pc {
public:
    struct Options {
        std::string command_line;        // shown in colour 7 on the opening text screen
        std::filesystem::path data_dir;  // where open_data_file reads
    };

    explicit RealtimePc(Options options);

    // The picture as it stands: the opening text screen until the game changes it.
    const Picture& picture() const { return picture_; }

    // Any thread: keys from any source (keyboard, gamepad, touch) into the BIOS's
    // buffer. A key going down gives the keystroke it stored, if any (a full
    // buffer drops it, as the BIOS does); repeat: the host's own repeat, which
    // the PC keyboard ignores for its own typematic.
    std::optional<Keystroke> key_down(KeyUsage key, Modifiers mods, bool repeat = false);
    void key_up(KeyUsage key, Modifiers mods);
    void release_keys();  // the focus went elsewhere: no key repeats

    // Why the game's clock stands still; each is asked and ended on its own, and
    // the clock runs only while none is asked.
    enum class Pause : unsigned {
        unseen = 1,     // no one can see the game: a minimised window, a hidden tab
        by_player = 2,  // the player paused it
        no_keys = 4,    // the keys are elsewhere (the page's game area lost them)
    };

    // Any thread: the game's clock stops at its next machine call (no frames, the
    // speaker silent) until every reason asked is ended, and then goes on as if
    // no time had passed.
    void suspend(Pause why = Pause::unseen);
    void resume(Pause why = Pause::unseen);
    bool suspended(Pause why) const { return (suspend_asked_ & static_cast<unsigned>(why)) != 0; }

    std::int64_t frames() const { return frames_; }
    long late_sound_changes() const { return late_changes_; }

    // --- the machine ---
    void set_mode(int mode) override;
    void set_dac(int reg, int red, int green, int blue) override;
    unsigned char* frame_buffer() override { return vram_.data(); }
    unsigned char read_input_status() override;
    void delay(int ms) override;
    int kbhit() override;
    int getch() override;
    void randomize() override;
    void seed(std::uint32_t value) override;
    std::uint32_t last_seed() const override { return last_seed_; }
    int random(int n) override;
    void write_text(std::string_view text) override;
    std::unique_ptr<DataFile> open_data_file(const char* name) override;

protected:
    // Called by the PC once its host is up (the host may call the keyboard then);
    // shows the first picture. The host must outlive the game.
    void attach(Host& host);

    void speaker_on(unsigned divisor) override;
    void speaker_off() override;

private:
    std::int64_t running_now();  // the host's clock less the time spent suspended
    void check_halt();
    // A halt after the game printed its score line, past which it asks for no
    // key and no random number: its end runs out at once, unheard, and the game
    // ends as if the player had waited. Its calls that read then halt as ever.
    bool running_out();
    void pause_while_suspended();
    // Sleeps to the running time deadline_ns, showing changes as they fall due;
    // for_key: or until a keystroke waits.
    void wait_until(std::int64_t deadline_ns, bool for_key = false);
    bool key_waiting();
    void publish(std::int64_t now);
    void publish_if_due(std::int64_t now);
    void run_typematic(std::int64_t host_ns);  // with keys_mutex_ held
    void post_sound(std::int64_t stamp_ns, std::int64_t at_ns,
                    unsigned divisor);  // through the timeline: late clamp, order
    void change_speaker(unsigned divisor);

    Options options_;
    Host* host_ = nullptr;
    std::vector<unsigned char> vram_;
    Picture picture_;
    bool pixels_set_ = false;  // picture_.pixels holds a frame
    bool dirty_ = false;
    std::int64_t last_publish_ns_ = 0;  // running time
    GameClock clock_;                   // on running time
    Generator gen_;
    std::uint32_t last_seed_ = 1;
    std::int64_t frames_ = 0;
    bool printed_ = false;      // the game printed its score line
    bool running_out_ = false;  // halted since: no more waits, no more sound

    std::atomic<unsigned> suspend_asked_{0};  // the Pause reasons asked
    std::int64_t hidden_ns_ = 0;  // host time spent suspended

    std::mutex keys_mutex_;
    KeyboardBuffer buffer_;
    Typematic typematic_;  // on host time
    Modifiers mods_{};
    std::atomic<bool> waiting_for_key_{false};

    unsigned divisor_ = 0;            // the speaker as the game left it
    std::int64_t last_sound_ns_ = 0;  // host time of the last change: changes keep their order
    long late_changes_ = 0;
};

}  // namespace machine
