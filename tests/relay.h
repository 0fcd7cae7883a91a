// A machine that hands every service to a headless PC, for the soak and the
// fuzzers to watch what the game asks of it: override what is to be watched.
#pragma once

#include "machine/headless/headless.h"

namespace relay {

class Relay : public machine::Pc {
public:
    explicit Relay(machine::HeadlessPc& pc) : pc_(pc) {}

    void set_mode(int mode) override { pc_.set_mode(mode); }
    void set_dac(int reg, int red, int green, int blue) override { pc_.set_dac(reg, red, green, blue); }
    unsigned char* frame_buffer() override { return pc_.frame_buffer(); }
    unsigned char read_input_status() override { return pc_.read_input_status(); }
    void delay(int ms) override { pc_.delay(ms); }
    int kbhit() override { return pc_.kbhit(); }
    int getch() override { return pc_.getch(); }
    void randomize() override { pc_.randomize(); }
    void seed(std::uint32_t value) override { pc_.seed(value); }
    std::uint32_t last_seed() const override { return pc_.last_seed(); }
    int random(int n) override { return pc_.random(n); }
    void write_text(std::string_view text) override { pc_.write_text(text); }
    std::unique_ptr<machine::DataFile> open_data_file(const char* name) override { return pc_.open_data_file(name); }

protected:
    // sound() of the tone of divisor d gives d back: 1,193,181 / d Hz.
    void speaker_on(unsigned divisor) override { pc_.sound(static_cast<int>(machine::pit_clock_hz / divisor)); }
    void speaker_off() override { pc_.nosound(); }

    machine::HeadlessPc& pc_;
};

}  // namespace relay
