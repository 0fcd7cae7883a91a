// The web PC's host half: sleeps, frames and sound for the page, and its keyboard callbacks.
#include "machine/web/web_pc.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <cmath>
#include <vector>

#include "machine/web/key_codes.h"
#include "machine/web/page.h"
#include "machine/web/web_audio.h"

namespace machine::web {

namespace {

// A sleep is one timer task, which a wake cannot cut short; one with no deadline
// in sight (getch, a suspension) looks for a wake this often instead.
constexpr std::int64_t wake_look_ns = 5'000'000;
constexpr std::int64_t far_ns = 1'000'000'000;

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

// The player's extra keys, each typing exactly what the DOS key it stands for
// types; the page's choice, read at each game and whenever the page changes it.
struct ExtraKey {
    KeyUsage key;
    KeyUsage dos;
};
std::vector<ExtraKey> extra_keys;

void load_extra_keys()
{
    extra_keys.clear();
    std::array<char, 64> code{};
    for (int i = 0;; ++i) {
        const int dos = page_extra_key(i, code.data(), static_cast<int>(code.size()));
        if (dos < 0)
            return;
        if (auto key = usage_of(code.data()))
            extra_keys.push_back({*key, static_cast<KeyUsage>(dos)});
        else
            page_extra_key_unknown(i);
    }
}

KeyUsage as_dos(KeyUsage key)
{
    for (const ExtraKey& e : extra_keys)
        if (e.key == key)
            return e.dos;
    return key;
}

// Shift, Ctrl, Alt, the logo keys and the locks: a BIOS's pause waits on past them.
bool modifier(KeyUsage key)
{
    return (key >= KeyUsage::lctrl && key <= KeyUsage::rgui) || key == KeyUsage::capslock
           || key == KeyUsage::numlockclear || key == KeyUsage::scrolllock;
}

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
    static_cast<WebPc*>(self)->key_up(as_dos(*key), modifiers_of(*e));
    return EM_FALSE;
}

EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void* self)
{
    locks.altgr = false;
    static_cast<WebPc*>(self)->release_keys();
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
    : RealtimePc({options.command_line, options.data_dir}),
      rgba_(static_cast<std::size_t>(TextScreen::width * TextScreen::height))
{
    attach(*this);
    emscripten_set_keydown_callback(game_area, this, EM_TRUE, on_key_down);
    emscripten_set_keyup_callback(game_area, this, EM_TRUE, on_key_up);
    emscripten_set_blur_callback(game_area, this, EM_TRUE, on_blur);
    playing = this;
    load_extra_keys();
    show(picture());
}

WebPc::~WebPc()
{
    playing = nullptr;
    if (paused_by_player())
        page_paused(0);
    emscripten_set_keydown_callback(game_area, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(game_area, nullptr, EM_TRUE, nullptr);
    emscripten_set_blur_callback(game_area, nullptr, EM_TRUE, nullptr);
    nosound();
}

bool WebPc::key_down(KeyUsage key, Modifiers mods, bool repeat)
{
    if (ends_pause(key, repeat))
        return true;
    if (key == KeyUsage::pause) {
        if (!repeat)
            pause_by_player(true);
        return true;
    }
    auto stroke = RealtimePc::key_down(as_dos(key), mods, repeat);
    return stroke && steers(*stroke);
}

bool WebPc::ends_pause(KeyUsage key, bool repeat)
{
    if (!paused_by_player() || modifier(key))
        return false;
    if (!repeat)  // the key that ends the pause is not passed on, as the BIOS kept it
        pause_by_player(false);
    return true;
}

void WebPc::pause_by_player(bool on)
{
    if (on == paused_by_player())
        return;
    if (on) {
        release_keys();  // a key held into the pause does not repeat through it
        suspend(Pause::by_player);
    } else {
        resume(Pause::by_player);
    }
    page_paused(on ? 1 : 0);
}

void WebPc::press(KeyUsage key)
{
    if (ends_pause(key, false))
        return;
    RealtimePc::key_down(key, Modifiers{});
    RealtimePc::key_up(key, Modifiers{});  // a held touch or button does not repeat
}

std::int64_t WebPc::now_ns() { return web::now_ns(); }

void WebPc::sleep_until(std::int64_t deadline_ns, bool)
{
    audio();  // the stream's clock from as soon as the context runs, well before the first sound
    std::int64_t now = now_ns();
    if (!woken_ && deadline_ns > now)
        page_sleep_until(static_cast<double>(deadline_ns - now > far_ns ? now + wake_look_ns : deadline_ns) / 1e6);
    woken_ = false;
}

void WebPc::show(const Picture& picture)
{
    draw(picture, rgba_bytes, rgba_.data(), picture.width());
    page_show(reinterpret_cast<const std::uint8_t*>(rgba_.data()), picture.width(), picture.height());
}

void WebPc::frame_seen(std::int64_t host_ns, int mode) { page_frame_seen(static_cast<double>(host_ns) / 1e6, mode); }

WebAudio* WebPc::audio()
{
    if (!audio_ && page_audio_ready())
        audio_ = std::make_unique<WebAudio>(now_ns());
    return audio_.get();
}

std::int64_t WebPc::speaker_lead_ns() { return WebAudio::lead_ns; }

std::int64_t WebPc::speaker_earliest_ns() { return audio() ? audio_->earliest_ns(now_ns()) : now_ns(); }

// Before the audio context runs the speaker is not heard.
void WebPc::speaker(const SpeakerChange& change)
{
    if (audio())
        audio_->play(change, now_ns());
}

}  // namespace machine::web

// The page's touch and gamepad code: one press of the key at this USB usage (q,
// the key right of P, Esc); nothing while no game runs.
extern "C" EMSCRIPTEN_KEEPALIVE void web_pc_press(int usage)
{
    if (machine::web::playing)
        machine::web::playing->press(static_cast<machine::KeyUsage>(usage));
}

// The page's Pause button and a pad's Start: the player's pause begun (1) or ended (0).
extern "C" EMSCRIPTEN_KEEPALIVE void web_pc_pause(int on)
{
    if (machine::web::playing)
        machine::web::playing->pause_by_player(on != 0);
}

// The page changed the player's extra keys: read them again now.
extern "C" EMSCRIPTEN_KEEPALIVE void web_pc_load_keys() { machine::web::load_extra_keys(); }
