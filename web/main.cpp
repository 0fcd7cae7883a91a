// The page's program: the start screen, then one game after another, each on a
// new web PC, with a new seed, until the tab is closed. Each game is recorded
// for the page's "Save replay"; a replay the page hands over is played instead.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/common/best_order.h"
#include "app/common/picture_png.h"
#include "app/settings.h"
#include "game/game.h"
#include "game/keys.h"
#include "machine/common/key_names.h"
#include "machine/web/page.h"
#include "machine/web/web_pc.h"
#include "replay/session.h"

extern "C" {
// Waits (asynchronously) for a click or a key on the page's start or play-again
// screen; the page's audio runs from then on.
void page_wait_for_player(int again);
// The replay of the game just played, for the page to save or link, and its score (-1: none).
void page_replay_made(const std::uint8_t* bytes, int size, int score);
// How the replay the page handed over played: ok, or why not, in one line.
void page_replay_played(const char* verdict, int ok);
// Why the replay the page holds cannot be watched, in one line; nothing (null) when it can.
void page_replay_checked(const char* refusal);
// What is wrong in the page's settings, the desktop's lines joined by newlines ("" when nothing is).
void page_settings_read(const char* complaints);
// The answer to web_key_name().
void page_key_named(const char* name);
// Save picture's PNG of the picture shown, as Print saves it on the desktop.
void page_picture_made(const std::uint8_t* bytes, int size);
// The best games kept of those given to web_best_add, best first: indices among them.
void page_best_order(const int* indices, int n);
// The world board's name for the level played here, or null when the data cannot be read.
void page_world_level(const char* level);
// The replay at /replay/send again with the page's data in it (bytes), or why not (error).
void page_world_embedded(const std::uint8_t* bytes, int size, const char* error);
}

namespace {

// For Save picture: the PC of the game in play, else the last game's final picture.
const machine::RealtimePc* playing = nullptr;
std::optional<machine::Picture> last_shown;

std::vector<app::Game> best_games;  // the page's stored games and a new one, to be ordered
constexpr std::size_t best_games_max = 1000;  // the page keeps ten; more is a damaged store

constexpr const char* data_dir = "/data";            // the files beside the page
constexpr const char* watch_file = "/replay/watch";  // where the page puts a replay to watch
constexpr const char* send_file = "/replay/send";    // and one to send to the world board

// A file of the module's file system as a stream. No iostreams or
// std::filesystem here: they would triple the module.
class PageFile final : public machine::DataFile {
public:
    explicit PageFile(std::FILE* file) : file_(file) {}
    ~PageFile() override { std::fclose(file_); }
    std::size_t read(unsigned char* buffer, std::size_t size) override { return std::fread(buffer, 1, size, file_); }

private:
    std::FILE* file_;
};

// The replay the page put to watch, read into the session: why it cannot be
// watched, or nothing.
std::optional<std::string> load_watched(replay::Session& session)
{
    std::FILE* file = std::fopen(watch_file, "rb");
    if (!file)
        return "the page holds no replay";  // the page asked before it put one there
    PageFile in(file);
    if (auto why = session.load(in))
        return why;
    return session.check_data(data_dir);
}

// The game in play, whose replay the page gets once its score line stands:
// a tab closed or reloaded in the fade that follows keeps it among the best.
replay::Session* in_play = nullptr;
bool handed_over = false;

void hand_over()
{
    if (!in_play || handed_over)
        return;
    handed_over = true;
    const auto bytes = in_play->encode_replay(true);
    const std::optional<int> score = app::score_in(in_play->score_line());
    page_replay_made(bytes.data(), static_cast<int>(bytes.size()), score.value_or(-1));
}

std::string without_line_end(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

}  // namespace

// The page: whether the replay it put at /replay/watch can be watched, told
// back through page_replay_checked before any game starts.
extern "C" EMSCRIPTEN_KEEPALIVE void web_replay_check()
{
    replay::Session session;
    auto why = load_watched(session);
    if (!why)
        why = session.check_finished();  // it would only play to where its game was stopped
    page_replay_checked(why ? why->c_str() : nullptr);
}

// The page: its settings, a pengorm.conf's text at /settings/pengorm.conf, read
// as the desktop reads its file (keys the page keeps for itself refused too);
// the extra keys from now on, and the complaints told through page_settings_read.
extern "C" EMSCRIPTEN_KEEPALIVE void web_settings_read()
{
    std::string text;
    if (std::FILE* file = std::fopen("/settings/pengorm.conf", "rb")) {
        PageFile in(file);
        unsigned char chunk[4096];
        for (std::size_t n; (n = in.read(chunk, sizeof chunk)) > 0 && text.size() < 64 * 1024;)
            text.append(reinterpret_cast<const char*>(chunk), n);
    }
    const app::Settings s =
        app::parse_settings(text, "pengorm.conf", [](machine::KeyUsage key) -> std::optional<std::string> {
            const std::string_view code = machine::code_of(key);
            if (!code.empty() && page_owns_key(code.data(), 0, 0, 0, 0))
                return "is already bound to the page";
            return std::nullopt;
        });
    std::vector<machine::ExtraKey> keys;
    for (const app::Binding& b : s.keys)
        keys.push_back({b.key, b.dos});
    machine::web::set_player_keys(std::move(keys), {s.screenshot, s.mute});
    std::string said;
    for (const std::string& line : s.complaints)
        said += (said.empty() ? "" : "\n") + line;
    page_settings_read(said.c_str());
}

// The page: the settings' name of the key whose KeyboardEvent.code it put at
// /settings/key, told through page_key_named ("" for none).
extern "C" EMSCRIPTEN_KEEPALIVE void web_key_name()
{
    char code[64] = "";
    if (std::FILE* file = std::fopen("/settings/key", "rb")) {
        code[std::fread(code, 1, sizeof code - 1, file)] = '\0';
        std::fclose(file);
    }
    const auto key = machine::key_at_code(code);
    const std::string_view name = key ? machine::key_name(*key) : std::string_view();
    page_key_named(name.empty() ? "" : name.data());
}

// The page: the level played, named for the world board, through page_world_level.
extern "C" EMSCRIPTEN_KEEPALIVE void web_world_level()
{
    const auto level = replay::level_name(data_dir);
    page_world_level(level ? level->c_str() : nullptr);
}

// The page: the replay it put at /replay/send with the data files in it, for the
// world board, which keeps the shipped data alone; through page_world_embedded.
extern "C" EMSCRIPTEN_KEEPALIVE void web_world_embedded()
{
    std::vector<std::uint8_t> bytes;
    if (std::FILE* file = std::fopen(send_file, "rb")) {
        PageFile in(file);
        unsigned char chunk[4096];
        while (std::size_t n = in.read(chunk, sizeof chunk))
            bytes.insert(bytes.end(), chunk, chunk + n);
    }
    const replay::Embedded carried = replay::with_data(bytes, data_dir);
    page_world_embedded(carried.bytes.data(), static_cast<int>(carried.bytes.size()),
                        carried.bytes.empty() ? carried.error.c_str() : nullptr);
}

// The page: the largest replay the module reads.
extern "C" EMSCRIPTEN_KEEPALIVE int web_replay_max_bytes() { return static_cast<int>(replay::max_file_bytes); }

// The page's Save picture: the PNG of the picture shown, handed back through
// page_picture_made; nothing before the first game.
extern "C" EMSCRIPTEN_KEEPALIVE void web_picture_png()
{
    if (!playing && !last_shown)
        return;
    const std::vector<std::uint8_t> png = app::picture_png(playing ? playing->picture() : *last_shown);
    page_picture_made(png.data(), static_cast<int>(png.size()));
}

// The page's best games, by the desktop's rule: web_best_clear, web_best_add for
// each game (its score, its time), then web_best_order answers through page_best_order.
extern "C" EMSCRIPTEN_KEEPALIVE void web_best_clear() { best_games.clear(); }

extern "C" EMSCRIPTEN_KEEPALIVE void web_best_add(int score, double when)
{
    if (best_games.size() < best_games_max)
        best_games.push_back({score, when});
}

extern "C" EMSCRIPTEN_KEEPALIVE void web_best_order()
{
    std::vector<int> order;
    for (std::size_t i : app::best_order(best_games))
        order.push_back(static_cast<int>(i));
    page_best_order(order.data(), static_cast<int>(order.size()));
}

int main()
{
    for (bool again = false;; again = true) {
        page_wait_for_player(again ? 1 : 0);
        replay::Session session;
        struct stat st {};
        const bool asked = ::stat(watch_file, &st) == 0;  // the player chose to watch the page's replay
        auto why = asked ? load_watched(session) : session.hash_data_files(data_dir, false);
        std::remove(watch_file);
        if (why) {
            page_replay_played(why->c_str(), 0);  // back to the screen, which says why
            continue;
        }
        machine::web::WebPc pc({"C:\\>pengorm", data_dir, game::steers, hand_over});
        playing = &pc;
        in_play = &session;
        handed_over = false;
        game::run(session.start(pc, replay::Player::OnLeave::end_game));
        pc.show_as_left();
        last_shown = pc.picture();
        playing = nullptr;
        hand_over();  // if the game printed nothing
        in_play = nullptr;
        if (session.watching()) {
            const auto why = session.verdict();
            const std::string line = "the replay played to its end: " + without_line_end(session.score_line());
            page_replay_played(why ? why->c_str() : line.c_str(), why ? 0 : 1);
        }
    }
}
