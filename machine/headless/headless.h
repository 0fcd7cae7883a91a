// The headless PC: virtual time, scripted keys, a fixed seed, data files from
// memory or a directory, and a log of everything the game did to the machine.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "machine/common/keyboard_buffer.h"
#include "machine/common/palette.h"
#include "machine/common/picture.h"
#include "machine/common/random_generator.h"
#include "machine/pc.h"

namespace machine {

// Keystrokes by name, as the BIOS delivers them (ascii, scan code).
namespace keys {
inline constexpr Keystroke esc{27, 0x01};
inline constexpr Keystroke q{113, 0x10};
inline constexpr Keystroke shift_q{81, 0x10};
inline constexpr Keystroke aring{134, 0x1A};  // å on a Nordic keyboard, code page 437
inline constexpr Keystroke shift_aring{143, 0x1A};
inline constexpr Keystroke enter{13, 0x1C};
inline constexpr Keystroke up{0, 0x48};
inline constexpr Keystroke left{0, 0x4B};
inline constexpr Keystroke right{0, 0x4D};
inline constexpr Keystroke down{0, 0x50};
inline constexpr Keystroke f12{0, 0x86};
inline constexpr Keystroke alt_f10{0, 0x71};
}  // namespace keys

class HeadlessPc final : public Pc {
public:
    enum class Kind { mode, dac, sound, nosound, delay, text };

    // What the game did, when; only the fields of its kind are set.
    struct Event {
        std::int64_t time_ns;
        Kind kind;
        int mode = 0;                               // mode
        int reg = 0, red = 0, green = 0, blue = 0;  // dac: as the game wrote them, unmasked
        int divisor = 0;                            // sound: the timer's divisor
        int ms = 0;                                 // delay
        std::string text{};                         // text
    };

    explicit HeadlessPc(std::uint32_t seed = 1);

    // --- set up by a test before the game runs ---
    void add_file(const std::string& name, std::vector<unsigned char> bytes);
    void use_directory(std::filesystem::path dir);  // files not given in memory are read from here
    void type(Keystroke key) { type_at(0, key); }   // in the buffer before the game starts
    void type_at(std::int64_t time_ns, Keystroke key);
    // The values random(n) returns next, in order (each must be below its n);
    // afterwards the seeded generator takes over.
    void script_random(std::vector<int> values);
    void set_logging(bool on) { logging_ = on; }
    void advance(std::int64_t ns) { now_ += ns; }  // time passes outside the game
    // Called each time the game's poll of 3DAh sees a retrace begin: every frame's
    // finished picture, just before it waits out its delay.
    void on_retrace(std::function<void(const HeadlessPc&)> hook) { retrace_hook_ = std::move(hook); }

    // --- what a test reads afterwards ---
    const std::vector<Event>& log() const { return log_; }
    std::int64_t virtual_ns() const { return now_; }
    int mode() const { return picture_.mode; }
    const Dac& dac() const { return picture_.dac; }
    const TextScreen& text_screen() const { return picture_.text; }  // what write_text left on it
    const unsigned char* screen() const { return vram_.data(); }
    unsigned char pixel(int x, int y) const { return vram_[static_cast<std::size_t>(y * 320 + x)]; }
    const std::string& console_text() const { return console_; }
    long retraces_seen() const { return retraces_; }
    long random_draws() const { return draws_; }
    // Scripted values that were not below the n of the random(n) they answered.
    struct Misfit {
        long draw;  // 0-based, among all draws
        int value, n;
    };
    const std::vector<Misfit>& misfits() const { return misfits_; }
    int keys_dropped() const { return dropped_; }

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
    void speaker_on(unsigned divisor) override;
    void speaker_off() override;

private:
    void deliver_keys();
    int typed_code();
    void record(Event e)
    {
        if (logging_)
            log_.push_back(std::move(e));
    }

    std::vector<unsigned char> vram_;
    Picture picture_;  // the mode, the DAC and the text screen, by the rules the shipped PCs keep
    std::int64_t now_ = 0;
    bool logging_ = true;
    std::vector<Event> log_;
    std::string console_;

    int last_status_ = -1;  // the previous read of 3DAh, -1 before the first
    long retraces_ = 0;
    std::function<void(const HeadlessPc&)> retrace_hook_;

    KeyboardBuffer buffer_;
    std::deque<std::pair<std::int64_t, Keystroke>> scheduled_;  // by time
    int dropped_ = 0;

    std::uint32_t seed_;
    std::uint32_t last_seed_;
    Generator gen_;
    std::vector<int> scripted_;
    std::size_t scripted_next_ = 0;
    long draws_ = 0;
    std::vector<Misfit> misfits_;

    std::map<std::string, std::vector<unsigned char>> files_;
    std::filesystem::path dir_;
};

}  // namespace machine
