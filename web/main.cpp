// The page's program: the start screen, then one game after another, each on a
// new web PC, with a new seed, until the tab is closed. Each game is recorded
// for the page's "Save replay"; a replay the page hands over is played instead.
#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>

#include "game/game.h"
#include "game/keys.h"
#include "machine/common/data_file.h"
#include "machine/common/replay.h"
#include "machine/web/web_pc.h"

extern "C" {
// Waits (asynchronously) for a click or a key on the page's start or play-again
// screen; the page's audio runs from then on.
void page_wait_for_player(int again);
// The replay of the game just played, for the page to save or link.
void page_replay_made(const std::uint8_t* bytes, int size);
// How the replay the page handed over played: ok, or why not, in one line.
void page_replay_played(const char* verdict, int ok);
}

namespace {

namespace replay = machine::replay;

constexpr const char* data_dir = "/data";             // the files beside the page
constexpr const char* watch_file = "/replay/watch";   // where the page puts a replay to watch
constexpr const char* embedded_dir = "/replay/data";  // a replay's own data files

struct Watch {
    bool asked = false;  // the page handed over a replay
    std::optional<replay::Replay> replay;  // it can be played: its data are ready
};

// The replay the page asked to watch; one that cannot be played is said to the page.
Watch replay_to_watch()
{
    auto file = machine::open_file(watch_file);
    if (!file)
        return {};
    const replay::ReadResult read = replay::decode(*file);
    file.reset();
    std::remove(watch_file);
    std::string why = read.error.message;
    if (read.replay) {
        if (auto mismatch = replay::data_mismatch(*read.replay, data_dir))
            why = *mismatch;
    }
    if (!why.empty()) {
        page_replay_played(why.c_str(), 0);
        return {true, std::nullopt};
    }
    ::mkdir(embedded_dir, 0755);  // no iostreams or std::filesystem here: they would triple the module
    for (std::size_t i = 0; i < 2; ++i) {
        if (const auto& bytes = read.replay->data[i].bytes) {
            const std::string name = std::string(embedded_dir) + "/" + replay::data_names[i];
            if (std::FILE* f = std::fopen(name.c_str(), "wb")) {
                std::fwrite(bytes->data(), 1, bytes->size(), f);
                std::fclose(f);
            }
        }
    }
    return {true, read.replay};
}

}  // namespace

int main()
{
    for (bool again = false;; again = true) {
        page_wait_for_player(again ? 1 : 0);
        Watch watch = replay_to_watch();
        if (watch.asked && !watch.replay)
            continue;  // back to the screen, which says why
        const std::optional<replay::Replay>& watched = watch.replay;
        const bool embedded = watched && watched->data[0].bytes;
        std::optional<replay::Player> player;
        if (watched)
            player.emplace(*watched, replay::Player::OnLeave::end_game);
        replay::Recorder recorder;
        {
            machine::web::WebPc pc({"C:\\>pengorm", embedded ? embedded_dir : data_dir, game::steers});
            pc.replay_through({player ? &*player : nullptr, &recorder});
            game::run(pc);
        }
        replay::Replay made = recorder.result(true);
        for (std::size_t i = 0; i < 2; ++i) {
            if (embedded)
                made.data[i] = watched->data[i];
            else if (auto digest = replay::file_sha256(std::string(data_dir) + "/" + replay::data_names[i]))
                made.data[i].sha256 = *digest;
        }
        const auto bytes = replay::encode(made);
        page_replay_made(bytes.data(), static_cast<int>(bytes.size()));
        if (player) {
            const auto why = player->check_end(made.score_line);
            std::string score = made.score_line;
            while (!score.empty() && (score.back() == '\n' || score.back() == '\r'))
                score.pop_back();
            page_replay_played(why ? why->c_str() : ("the replay played to its end: " + score).c_str(), why ? 0 : 1);
        }
    }
}
