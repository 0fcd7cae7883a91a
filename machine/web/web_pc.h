// The web PC: a browser tab as the host under the real-time PC. A canvas for
// both video modes, the speaker through Web Audio, the keyboard by physical
// key, and the clock on performance.now(); every sleep returns to the page's
// event loop (ASYNCIFY), so the tab stays responsive while the game waits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/common/player_keys.h"
#include "machine/common/realtime_pc.h"

namespace machine::web {

class WebAudio;

// The player's extra keys and comfort keys, for this game (if one runs) and every game after.
void set_player_keys(std::vector<ExtraKey> extra, ComfortKeys comforts);

// Nanoseconds on the page's clock, performance.now(). A hidden tab pauses the
// game through the core (Pause::unseen), which takes the hidden span out.
std::int64_t page_clock_ns();

class WebPc final : public RealtimePc, private Host {
public:
    struct Options {
        std::string command_line;  // shown in colour 7 on the opening text screen
        std::string data_dir;      // where the page put the data files, in the module's file system
        bool (*steers)(int code) = nullptr;  // the game's rule: whether a code from getch steers it
        // The game printed its score line: nothing after it reads a key or a
        // random number, so the game is decided then, before its fade.
        void (*printed)() = nullptr;
    };

    // The page starts its audio context at the player's gesture; the speaker
    // joins once it runs (the text screen and the fade are silent).
    explicit WebPc(Options options);
    ~WebPc() override;

    // The screen as the game left it, to the page: a palette change made within the
    // 15 ms a wait holds one back is otherwise never shown, as the page's wait for
    // the player runs no frames (the score screen stood at a step of its fade).
    void show_as_left() { show(picture()); }

    // The page's keyboard events. key_down tells whether the key steers or is
    // the player's (a comfort key asks the page for its comfort), so the page
    // must not act on it (scroll, shortcuts); the browser's own repeats only ask that.
    bool key_down(KeyUsage key, Modifiers mods, bool repeat);
    void key_up(KeyUsage key, Modifiers mods);

    // The player's extra keys and comfort keys, from now on.
    void set_player_keys(std::vector<ExtraKey> extra, ComfortKeys comforts)
    {
        keys_.set_extra(std::move(extra));
        keys_.set_comforts(std::move(comforts));
    }

    // A press and release of a key from another of the page's inputs (touch, a
    // gamepad): the keystroke the key gives with no modifier held, in the same buffer.
    void press(KeyUsage key);

    // One of the page's reasons to pause (the tab hidden, the keys elsewhere) begun or ended.
    void pause(Pause why, bool on);

    // The player's pause (the Pause key, the page's button, a pad's Start): the
    // game's clock stands until the next key, which is not passed on, or until
    // the page ends it. The page is told of each change.
    void pause_by_player(bool on);
    bool paused_by_player() const { return keys_.paused(); }

    void write_text(std::string_view text) override;

private:
    // --- the host ---
    std::int64_t now_ns() override;
    void sleep_until(std::int64_t deadline_ns, bool precise) override;
    void wake() override;
    void show(const Picture& picture) override;
    void frame_seen(std::int64_t host_ns, std::int64_t retrace_no, int mode) override;
    std::optional<int> halt_requested() override { return std::nullopt; }  // a tab is closed, not halted
    std::int64_t speaker_lead_ns() override;
    std::int64_t speaker_earliest_ns() override;
    void speaker(const SpeakerChange& change) override;
    void silence() override {}

    bool (*steers_)(int code);
    PlayerKeys keys_;
    void (*on_printed_)();
    std::vector<std::uint32_t> rgba_;  // the frame handed to the page
    Picture shown_;                    // the picture it was drawn from, and its rows that differ from the one before
    std::vector<bool> changed_;
    bool woken_ = false;
    WebAudio* audio();  // once the page's audio context runs, else none
    std::unique_ptr<WebAudio> audio_;
};

}  // namespace machine::web
