// The SDL PC: the desktop machine the game is played on. A window for both
// video modes, the speaker on the sound card, the keyboard by physical key, and
// the real clock, with waits that sleep instead of burning the CPU.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/common/generator.h"
#include "machine/pc.h"
#include "machine/common/picture.h"
#include "machine/common/game_clock.h"
#include "machine/common/replay.h"

namespace machine::sdl {

// The machine cannot start: no display (or no window could be made).
class StartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown out of the game from whatever machine call it is in when the window is
// closed or a signal asks the program to end: the break key of this PC. The
// game holds nothing to release, so unwinding out of it is safe.
class Halt : public std::exception {
public:
    explicit Halt(int signal) : signal_(signal) {}
    int signal() const { return signal_; }  // 0: the window was closed; SIGINT also for Ctrl+C in it
    const char* what() const noexcept override { return "the program was ended"; }

private:
    int signal_;
};

// Called from a signal handler (async-signal-safe): the running game ends with
// Halt within about 10 ms.
void request_halt(int signal);

class Display;
class Audio;

class SdlPc final : public Pc {
public:
    struct Options {
        std::string command_line;         // shown in colour 7 on the opening text screen
        std::filesystem::path data_dir;   // where open_data_file reads
        bool audio = true;                // false: silent, no device opened
        bool fullscreen = false;          // start in desktop full screen
        std::filesystem::path frame_log;  // if set: the time of each shown frame, for the benchmark
        // A replay's player answers randomize, kbhit and getch (the keyboard's
        // Esc stops the game, as a close does); its recorder is told what the game got.
        replay::Tap replay;
        std::map<std::string, std::vector<unsigned char>> files;  // data files in memory, read before data_dir's
    };

    explicit SdlPc(Options options);  // throws StartError
    ~SdlPc() override;

    // Called once the game has returned: the keys of the end wait are the keyboard's own.
    void detach_replay() { options_.replay = {}; }

    // The figures the benchmark reports.
    double audio_latency_ms() const;
    long late_sound_changes() const;
    const std::string& renderer_name() const;

    // --- the machine ---
    void set_mode(int mode) override;
    void set_dac(int reg, int red, int green, int blue) override;
    unsigned char* frame_buffer() override { return vram_.data(); }
    unsigned char read_input_status() override;
    void delay(int ms) override;
    int kbhit() override;
    int getch() override;
    void randomize() override;
    int random(int n) override;
    void write_text(std::string_view text) override;
    std::unique_ptr<DataFile> open_data_file(const char* name) override;

protected:
    void speaker_on(unsigned divisor) override;
    void speaker_off() override;

private:
    std::int64_t game_now() const;  // the game's clock: real time less what the host overslept
    void check_halt();
    void wait_until(std::int64_t deadline_ns);  // sleeps, showing DAC changes and watching for a halt
    void publish();
    void publish_if_due(std::int64_t now);
    void log_frame(std::int64_t t_ns);

    Options options_;
    std::vector<unsigned char> vram_;
    Picture picture_{};  // the machine's state as the display is to show it (pixels filled at publish)
    bool dirty_ = false;
    std::int64_t last_publish_ns_ = 0;
    GameClock clock_;
    Generator gen_;
    std::ofstream frame_log_;

    std::unique_ptr<Display> display_;
    std::unique_ptr<Audio> audio_;
};

}  // namespace machine::sdl
