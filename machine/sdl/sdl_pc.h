// The SDL PC: the desktop machine the game is played on, a host under the
// real-time PC. A window for both video modes, the speaker on the sound card,
// the keyboard by physical key, and the real clock, with waits that sleep.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/common/realtime_pc.h"
#include "machine/sdl/player_keys.h"
#include "machine/sdl/wake.h"

namespace machine::sdl {

// The machine cannot start: no display (or no window could be made).
class StartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using machine::Halt;

// Called from a signal handler (async-signal-safe): the running game ends with
// Halt at once, from its sleep or at its next machine call.
void request_halt(int signal);

class Display;
class Audio;

class SdlPc final : public RealtimePc, private Host {
public:
    struct Options {
        std::string command_line;         // shown in colour 7 on the opening text screen
        std::filesystem::path data_dir;   // where open_data_file reads
        bool audio = true;                // false: silent, no device opened
        bool fullscreen = false;          // start in desktop full screen
        std::filesystem::path frame_log;  // if set: the host time and retrace of each shown frame
        // The player's comforts: keys beside the DOS ones and the comforts' own,
        // the speaker's volume (0..100), and what a picture key does with the picture shown.
        std::vector<ExtraKey> extra_keys;
        ComfortKeys comfort_keys;
        int volume = 100;
        std::function<void(const Picture&)> on_print;
    };

    explicit SdlPc(Options options);  // throws StartError
    ~SdlPc() override;

    // The figures the benchmark reports.
    double audio_latency_ms() const;
    const std::string& renderer_name() const;

private:
    // --- the host ---
    std::int64_t now_ns() override;
    void sleep_until(std::int64_t deadline_ns, bool precise) override;
    void wake() override;
    void show(const Picture& picture) override;
    void frame_seen(std::int64_t host_ns, std::int64_t retrace_no, int mode) override;
    std::optional<int> halt_requested() override;
    std::int64_t speaker_lead_ns() override;
    std::int64_t speaker_earliest_ns() override;
    void speaker(const SpeakerChange& change) override;
    void silence() override;

    Wake wake_;                       // posted by input, a close or a signal: ends the game thread's sleep
    std::FILE* frame_log_ = nullptr;  // C stdio: no iostreams, whose locales cost the program memory
    Volume volume_;  // before the display and the sound card, which use it
    std::unique_ptr<Display> display_;
    std::unique_ptr<Audio> audio_;
};

}  // namespace machine::sdl
