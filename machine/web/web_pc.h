// The web PC: a browser tab as the machine. A canvas for both video modes, the
// speaker through Web Audio, the keyboard by physical key, and the clock on
// performance.now(); every wait returns to the page's event loop (ASYNCIFY), so
// the tab stays responsive while the game busy-waits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/common/generator.h"
#include "machine/common/keyboard_buffer.h"
#include "machine/common/keymap.h"
#include "machine/common/picture.h"
#include "machine/common/game_clock.h"
#include "machine/common/typematic.h"
#include "machine/pc.h"

namespace machine::web {

class WebAudio;

// Nanoseconds on the page's clock (performance.now() less the time hidden).
std::int64_t now_ns();

class WebPc final : public Pc {
public:
    struct Options {
        std::string command_line;  // shown in colour 7 on the opening text screen
        std::string data_dir;      // where the page put the data files, in the module's file system
    };

    // The page has its audio context running (the player's gesture started it).
    explicit WebPc(Options options);
    ~WebPc() override;

    // The page's keyboard events. key_down tells whether the key steers, so the
    // page must not act on it (scroll, shortcuts); the browser's own repeats only ask that.
    bool key_down(KeyUsage key, Modifiers mods, bool repeat);
    void key_up(KeyUsage key, Modifiers mods);
    void focus_lost();

    // A press and release of a key from another of the page's inputs (touch, a
    // gamepad): the keystroke the key gives with no modifier held, in the same buffer.
    void press(KeyUsage key);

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
    void wait_until(std::int64_t deadline_ns);  // sleeps, showing DAC changes and repeating keys
    void publish();
    void publish_if_due(std::int64_t now);
    bool cursor_on(std::int64_t now) const;

    Options options_;
    std::vector<unsigned char> vram_;
    Picture picture_{};
    std::vector<std::uint32_t> rgba_;  // the frame handed to the page: R, G, B, A bytes
    bool dirty_ = false;
    bool shown_cursor_ = true;
    std::int64_t last_publish_ns_ = 0;
    GameClock clock_;
    Generator gen_;
    KeyboardBuffer buffer_;
    Typematic typematic_;
    Modifiers mods_{};
    std::unique_ptr<WebAudio> audio_;  // from when the page's audio context runs
};

}  // namespace machine::web
