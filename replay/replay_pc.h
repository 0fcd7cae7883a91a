// The PC a replay is recorded or played on: it hands every call to the PC
// under it, and watches what the game got (the seed, 3DAh, kbhit, getch, the
// score line) for the recorder. While a replay plays it answers randomize,
// kbhit and getch itself, serves the replay's embedded data files, and throws
// the keyboard's keystrokes away but for Esc, which stops the replay.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "machine/pc.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "replay/replay.h"

namespace replay {

class ReplayPc final : public machine::Pc {
public:
    // Records the game played on `inner`.
    explicit ReplayPc(machine::Pc& inner) : inner_(inner) {}
    // Plays `replay` on `inner` (and records what the game printed).
    ReplayPc(machine::Pc& inner, Replay replay, Player::OnLeave on_leave) : inner_(inner)
    {
        player_.emplace(std::move(replay), on_leave);
    }

    const Recorder& recorder() const { return recorder_; }
    const Player* player() const { return player_ ? &*player_ : nullptr; }

    void set_mode(int mode) override { inner_.set_mode(mode); }
    void set_dac(int reg, int red, int green, int blue) override { inner_.set_dac(reg, red, green, blue); }
    unsigned char* frame_buffer() override { return inner_.frame_buffer(); }
    unsigned char read_input_status() override;
    void delay(int ms) override { inner_.delay(ms); }
    int kbhit() override;
    int getch() override;
    void randomize() override;
    void seed(std::uint32_t value) override { inner_.seed(value); }
    std::uint32_t last_seed() const override { return inner_.last_seed(); }
    int random(int n) override { return inner_.random(n); }
    void write_text(std::string_view text) override;
    std::unique_ptr<machine::DataFile> open_data_file(const char* name) override;

protected:
    // sound() of the tone of divisor d gives d back: 1,193,181 / d Hz.
    void speaker_on(unsigned divisor) override { inner_.sound(static_cast<int>(machine::pit_clock_hz / divisor)); }
    void speaker_off() override { inner_.nosound(); }

private:
    bool esc_typed();

    machine::Pc& inner_;
    std::optional<Player> player_;
    Recorder recorder_;
};

}  // namespace replay
