// The web PC's host half: sleeps, frames and sound for the page, and its keyboard callbacks.
#include "machine/web/web_pc.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <limits>
#include <vector>

#include "machine/common/changed_rows.h"
#include "machine/common/pad_keys.h"
#include "machine/common/picture_fit.h"
#include "machine/common/key_names.h"
#include "machine/web/page.h"
#include "machine/web/web_audio.h"

namespace machine::web {

namespace {

// A wait this far off (getch, a suspension) has no timer: only a wake ends it.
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
// types, and the comforts' keys: the page's settings as the program last read them.
std::vector<ExtraKey> extra_keys;
ComfortKeys comfort_keys;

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
    auto key = key_at_code(e->code);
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
    auto key = key_at_code(e->code);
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
    static_cast<WebPc*>(self)->release_keys();
    return EM_FALSE;
}

}  // namespace

std::int64_t page_clock_ns() { return static_cast<std::int64_t>(std::llround(page_now() * 1e6)); }

WebPc::WebPc(Options options)
    : RealtimePc({options.command_line, options.data_dir}),
      steers_(options.steers),
      keys_(*this, {}),
      on_printed_(options.printed),
      rgba_(static_cast<std::size_t>(TextScreen::width * TextScreen::height))
{
    attach(*this);
    emscripten_set_keydown_callback(game_area, this, EM_TRUE, on_key_down);
    emscripten_set_keyup_callback(game_area, this, EM_TRUE, on_key_up);
    emscripten_set_blur_callback(game_area, this, EM_TRUE, on_blur);
    playing = this;
    set_player_keys(extra_keys, comfort_keys);
    pause(Pause::unseen, page_unseen() != 0);
    pause(Pause::no_keys, page_lacks_keys() != 0);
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
    const PlayerKeys::Press press = keys_.key_down(key, mods, repeat);
    if (press.pause_changed)
        page_paused(keys_.paused() ? 1 : 0);
    if (press.comfort != Comfort::none)
        page_comfort(press.comfort == Comfort::picture ? 1 : 2);
    if (press.taken)
        return true;
    const auto& stroke = press.stroke;
    // An extended key's getch is 0 and then its scan code, which the game reads
    // as a code of its own (F12 as å, Alt+F10 as q).
    return stroke && steers_ && steers_(stroke->ascii != 0 ? stroke->ascii : stroke->scan);
}

void WebPc::key_up(KeyUsage key, Modifiers mods) { keys_.key_up(key, mods); }

void WebPc::pause(Pause why, bool on)
{
    if (on)
        suspend(why);
    else
        resume(why);
}

void WebPc::pause_by_player(bool on)
{
    if (keys_.pause(on))
        page_paused(on ? 1 : 0);
}

void WebPc::press(KeyUsage key)
{
    if (keys_.paused() && !modifier_or_lock(key)) {
        pause_by_player(false);  // the press that ends the pause is not passed on, as a key's
        return;
    }
    RealtimePc::key_down(key, Modifiers{});
    RealtimePc::key_up(key, Modifiers{});  // a held touch or button does not repeat
}

void WebPc::write_text(std::string_view text)
{
    RealtimePc::write_text(text);
    if (on_printed_)
        on_printed_();  // what a tab closed in the fade would lose is kept now
}

std::int64_t WebPc::now_ns() { return page_clock_ns(); }

void WebPc::sleep_until(std::int64_t deadline_ns, bool)
{
    audio();  // the stream's clock from as soon as the context runs, well before the first sound
    const std::int64_t now = now_ns();
    if (!woken_ && deadline_ns > now)
        page_sleep_until(deadline_ns - now > far_ns ? std::numeric_limits<double>::infinity()
                                                    : static_cast<double>(deadline_ns) / 1e6);
    woken_ = false;
}

void WebPc::wake()
{
    woken_ = true;
    page_wake();
}

void WebPc::show(const Picture& picture)
{
    draw(picture, rgba_bytes, rgba_.data(), picture.width());
    changed_.assign(changed_.size(), false);
    mark_changed_rows(picture, shown_, changed_);
    shown_ = picture;
    const auto [first, end] = marked_span(changed_);
    page_show(reinterpret_cast<const std::uint8_t*>(rgba_.data()), picture.width(), picture.height(), first, end);
}

void WebPc::frame_seen(std::int64_t host_ns, std::int64_t retrace_no, int mode)
{
    page_frame_seen(static_cast<double>(host_ns) / 1e6, static_cast<double>(retrace_no), mode);
}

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

// The page's gamepads: a new press of the standard mapping's button. In play,
// the key it is goes into the game's buffer, and Start pauses and goes on; 1:
// the button is Space, the page's start and play-again screens' key, which play
// does not need; 2: it watches.
extern "C" EMSCRIPTEN_KEEPALIVE int web_pc_pad(int button)
{
    if (button == static_cast<int>(machine::watch_button))
        return 2;
    if (auto* pc = machine::web::playing; pc && button == static_cast<int>(machine::PadButton::start)) {
        pc->pause_by_player(!pc->paused_by_player());
        return 0;
    }
    const auto key = machine::key_of_pad(button);
    if (key == machine::KeyUsage::space)
        return 1;
    if (key && machine::web::playing)
        machine::web::playing->press(*key);
    return 0;
}

// The page's touch: -1 the left half of the game's area, 1 its right half, 0 the
// Esc button; each is the pad's d-pad left, d-pad right or Back.
extern "C" EMSCRIPTEN_KEEPALIVE void web_pc_touch(int where)
{
    using machine::PadButton;
    const PadButton button = where < 0 ? PadButton::dpad_left : where > 0 ? PadButton::dpad_right : PadButton::back;
    web_pc_pad(static_cast<int>(button));
}

// The page's reasons to stop the game where it stands: the tab hidden, the keys
// elsewhere. Each through the core's pause, as the desktop's minimise.
extern "C" EMSCRIPTEN_KEEPALIVE void web_pc_unseen(int on)
{
    if (machine::web::playing)
        machine::web::playing->pause(machine::RealtimePc::Pause::unseen, on != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void web_pc_lacks_keys(int on)
{
    if (machine::web::playing)
        machine::web::playing->pause(machine::RealtimePc::Pause::no_keys, on != 0);
}

// The page's Pause button and a pad's Start: the player's pause begun (1) or ended (0).
extern "C" EMSCRIPTEN_KEEPALIVE void web_pc_pause(int on)
{
    if (machine::web::playing)
        machine::web::playing->pause_by_player(on != 0);
}

namespace machine::web {

void set_player_keys(std::vector<ExtraKey> extra, ComfortKeys comforts)
{
    extra_keys = std::move(extra);
    comfort_keys = std::move(comforts);
    if (playing)
        playing->set_player_keys(extra_keys, comfort_keys);
}

}  // namespace machine::web

// The page's fitting, by the desktop's rule: the picture's box in its room
// (CSS pixels), and the sharp canvas for a frame shown in a box of device
// pixels. Each answers at once, through page_fitted().
extern "C" EMSCRIPTEN_KEEPALIVE void web_pc_fit_picture(int room_w, int room_h)
{
    const auto box = machine::letterbox(room_w, room_h);
    page_fitted(box.w, box.h);
}

extern "C" EMSCRIPTEN_KEEPALIVE void web_pc_sharp_canvas(int source_w, int source_h, int box_w, int box_h)
{
    const auto canvas = machine::sharp_size(source_w, source_h, box_w, box_h, machine::Sharp::inside_from_2x);
    page_fitted(canvas.w, canvas.h);
}
