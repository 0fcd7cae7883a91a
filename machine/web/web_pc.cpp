// The web PC's machine calls, its keyboard callbacks and its frames.
#include "machine/web/web_pc.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "machine/common/data_file.h"
#include "machine/common/vga_timing.h"
#include "machine/web/key_codes.h"
#include "machine/web/page.h"
#include "machine/web/web_audio.h"

namespace machine::web {

namespace {

constexpr std::int64_t ms_ns = 1'000'000;
constexpr std::int64_t key_poll_ns = 5 * ms_ns;        // getch looks for a key this often
constexpr std::int64_t dac_show_ns = 15 * ms_ns;       // DAC changes during waits show at about 60 Hz
constexpr std::int64_t edge_margin_ns = 200'000;       // a poll sleeps to this short of the next edge, then spins
constexpr std::int64_t blink_ns = 8 * vga::period_ns;  // the cursor blinks at the frame rate / 16

// The lock keys and AltGr as the keyboard holds them across games; the
// browser's events carry Shift, Ctrl and Alt themselves.
struct LockKeys {
    bool caps_lock = false;
    bool num_lock = false;
    bool altgr = false;
};
LockKeys locks;

// The PC the page's other inputs press keys on, while a game runs.
WebPc* playing = nullptr;

// The game's keys come from the game's area (#box) alone: keys typed while
// another control has the focus are that control's.
constexpr const char* game_area = "#box";

Modifiers modifiers_of(const EmscriptenKeyboardEvent& e)
{
    Modifiers m;
    m.shift = e.shiftKey;
    m.ctrl = e.ctrlKey && !locks.altgr;  // a browser on Windows reports AltGr as Ctrl+Alt
    m.alt = e.altKey && !locks.altgr;
    m.altgr = locks.altgr;
    m.caps_lock = locks.caps_lock;
    m.num_lock = locks.num_lock;
    return m;
}

bool page_key(const EmscriptenKeyboardEvent& e)
{
    return page_owns_key(e.code, e.shiftKey, e.ctrlKey, e.altKey, e.metaKey) != 0;
}

EM_BOOL on_key_down(int, const EmscriptenKeyboardEvent* e, void* self)
{
    auto key = usage_of(e->code);
    if (!key || page_key(*e))
        return EM_FALSE;
    if (*key == KeyUsage::ralt)
        locks.altgr = true;
    if (!e->repeat && *key == KeyUsage::capslock)
        locks.caps_lock = !locks.caps_lock;
    if (!e->repeat && *key == KeyUsage::numlockclear)
        locks.num_lock = !locks.num_lock;
    return static_cast<WebPc*>(self)->key_down(*key, modifiers_of(*e), e->repeat) ? EM_TRUE : EM_FALSE;
}

EM_BOOL on_key_up(int, const EmscriptenKeyboardEvent* e, void* self)
{
    auto key = usage_of(e->code);
    if (!key)
        return EM_FALSE;
    if (*key == KeyUsage::ralt)
        locks.altgr = false;
    static_cast<WebPc*>(self)->key_up(*key, modifiers_of(*e));
    return EM_FALSE;
}

EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void* self)
{
    locks.altgr = false;
    static_cast<WebPc*>(self)->focus_lost();
    return EM_FALSE;
}

// The game's codes that steer: q, å (134), Esc, and the extended keys whose scan
// codes the game reads as q and å one frame later (Alt+F10, F12).
bool steers(Keystroke k)
{
    auto game_code = [](int c) { return c == 'q' || c == 134 || c == 27; };
    return k.ascii != 0 ? game_code(k.ascii) : (k.scan == 113 || k.scan == 134);
}

}  // namespace

std::int64_t now_ns() { return static_cast<std::int64_t>(std::llround(page_now() * 1e6)); }

WebPc::WebPc(Options options)
    : options_(std::move(options)),
      vram_(frame_buffer_size, 0),
      rgba_(static_cast<std::size_t>(TextScreen::width * TextScreen::height))
{
    gen_.seed(1);
    // The DOS screen the game was started from: the command line just typed, in colour 7.
    picture_.mode = mode_text;
    picture_.dac = default_text_dac();
    picture_.text.clear();
    picture_.text.write(options_.command_line);
    picture_.text.write("\n");

    emscripten_set_keydown_callback(game_area, this, EM_TRUE, on_key_down);
    emscripten_set_keyup_callback(game_area, this, EM_TRUE, on_key_up);
    emscripten_set_blur_callback(game_area, this, EM_TRUE, on_blur);
    playing = this;
    publish();
}

WebPc::~WebPc()
{
    playing = nullptr;
    emscripten_set_keydown_callback(game_area, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(game_area, nullptr, EM_TRUE, nullptr);
    emscripten_set_blur_callback(game_area, nullptr, EM_TRUE, nullptr);
    speaker_off();
}

bool WebPc::key_down(KeyUsage key, Modifiers mods, bool repeat)
{
    mods_ = mods;
    auto stroke = pc_keystroke(key, mods);
    if (!repeat) {  // the browser's repeat: the PC keyboard makes its own
        typematic_.press(static_cast<int>(key), now_ns());
        if (stroke)
            buffer_.push(*stroke);  // a full buffer drops the keystroke, as the BIOS does
    }
    return stroke && steers(*stroke);
}

void WebPc::key_up(KeyUsage key, Modifiers mods)
{
    mods_ = mods;
    typematic_.release(static_cast<int>(key));
}

void WebPc::focus_lost() { typematic_.release_all(); }

void WebPc::press(KeyUsage key)
{
    if (auto stroke = pc_keystroke(key, Modifiers{}))
        buffer_.push(*stroke);  // no typematic: a held touch or button does not repeat
}

bool WebPc::cursor_on(std::int64_t now) const { return (now / blink_ns) % 2 == 0; }

void WebPc::publish()
{
    std::int64_t now = now_ns();
    if (picture_.mode == mode_graphics)
        std::copy_n(vram_.begin(), screen_bytes, picture_.pixels.begin());
    else
        picture_.cursor_on = shown_cursor_ = cursor_on(now);
    draw(picture_, rgba_bytes, rgba_.data(), picture_.width());
    page_show(reinterpret_cast<const std::uint8_t*>(rgba_.data()), picture_.width(), picture_.height());
    dirty_ = false;
    last_publish_ns_ = now;
}

void WebPc::publish_if_due(std::int64_t now)
{
    if (picture_.mode != mode_graphics && cursor_on(now) != shown_cursor_)
        dirty_ = true;
    if (dirty_ && now - last_publish_ns_ >= dac_show_ns)
        publish();
}

void WebPc::wait_until(std::int64_t deadline_ns)
{
    for (;;) {
        std::int64_t now = now_ns();
        if (!audio_ && page_audio_ready())
            audio_ = std::make_unique<WebAudio>(now);
        if (audio_)
            audio_->observe(now);
        typematic_.run_due(now, [this](int key) {
            if (auto stroke = pc_keystroke(static_cast<KeyUsage>(key), mods_))
                buffer_.push(*stroke);
        });
        publish_if_due(now);
        if (now >= deadline_ns)
            return;
        std::int64_t next = deadline_ns;
        if (dirty_)
            next = std::min(next, last_publish_ns_ + dac_show_ns);
        if (typematic_.next_ns() >= 0)
            next = std::min(next, typematic_.next_ns());
        if (picture_.mode != mode_graphics)
            next = std::min(next, (now / blink_ns + 1) * blink_ns);
        page_sleep_until(static_cast<double>(next) / 1e6);
    }
}

void WebPc::set_mode(int mode)
{
    picture_.set_mode(mode, vram_.data());
    dirty_ = true;
}

void WebPc::set_dac(int reg, int red, int green, int blue)
{
    picture_.set_dac(reg, red, green, blue);
    dirty_ = true;
}

unsigned char WebPc::read_input_status()
{
    GameClock::Poll poll = clock_.read_input_status(now_ns(), edge_margin_ns);
    if (poll.began) {
        publish();
        page_frame_seen(emscripten_get_now(), picture_.mode);
    } else if (poll.look_ns >= 0) {
        wait_until(poll.look_ns);
    }
    return poll.retrace ? retrace_bit : 0;
}

void WebPc::delay(int ms)
{
    if (ms <= 0)
        return;
    // An absolute deadline on the game's clock: the last oversleep is made up here.
    std::int64_t deadline = clock_.delay_deadline(now_ns(), ms);
    wait_until(deadline);
    clock_.delay_done(deadline, now_ns());
}

int WebPc::kbhit()
{
    // No audio here: the frame's work between its delay and its retrace has 2.3 ms.
    publish_if_due(now_ns());
    return buffer_.waiting() ? -1 : 0;
}

int WebPc::getch()
{
    for (;;) {
        int code = buffer_.take();
        if (code >= 0)
            return code;
        wait_until(now_ns() + key_poll_ns);
    }
}

void WebPc::randomize()
{
    gen_.seed(static_cast<std::uint32_t>(now_ns()) ^ static_cast<std::uint32_t>(std::time(nullptr)));
}

int WebPc::random(int n) { return scale_random(gen_.next(), n); }

void WebPc::write_text(std::string_view text)
{
    picture_.text.write(text);
    std::fwrite(text.data(), 1, text.size(), stdout);  // the page's console
    std::fflush(stdout);
    dirty_ = true;
}

std::unique_ptr<DataFile> WebPc::open_data_file(const char* name) { return open_file(options_.data_dir + "/" + name); }

// Before the audio context runs the speaker is not heard (the text screen and the fade never sound it).
void WebPc::speaker_on(unsigned divisor)
{
    if (!audio_)
        return;
    std::int64_t now = now_ns();
    audio_->change(clock_.game_now(now), now, divisor);
}

void WebPc::speaker_off() { speaker_on(0); }

}  // namespace machine::web

// The page's touch and gamepad code: one press of the key at this USB usage (q,
// the key right of P, Esc); nothing while no game runs.
extern "C" EMSCRIPTEN_KEEPALIVE void web_pc_press(int usage)
{
    if (machine::web::playing)
        machine::web::playing->press(static_cast<machine::KeyUsage>(usage));
}
