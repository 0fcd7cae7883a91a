/*
 * Joins the settings, the screenshots and the best scores to the machine and prints what they
 * report. add_comforts fills the options before the PC is built from them; keep_finished_game runs
 * after a game's end and hands its score and replay to keep_score.
 */
#include "app/comforts.h"

#include <cstdio>
#include <ctime>

#include "app/best_scores.h"
#include "app/screenshot.h"
#include "app/settings.h"

namespace app {

void add_comforts(machine::sdl::SdlPc::Options& options)
{
    const Settings s = load_settings(settings_file(), machine::sdl::key_named);
    for (const std::string& line : s.complaints)
        std::fprintf(stderr, "pengorm: %s\n", line.c_str());
    for (const Binding& b : s.keys)
        options.extra_keys.push_back({b.key, b.dos});
    options.volume = s.volume;
    // Captures nothing, so it does not depend on this call's locals; directory and time are looked
    // up at each picture.
    options.on_print = [](const machine::Picture& picture) {
        const Saved saved = save_screenshot(picture, pictures_dir(), std::time(nullptr));
        std::FILE* to = saved.ok ? stdout : stderr;
        std::fprintf(to, "pengorm: %s\n", saved.line.c_str());
        std::fflush(to);
    };
}

void keep_finished_game(const std::vector<std::uint8_t>& replay_bytes, const std::string& score_line)
{
    const std::optional<int> score = score_in(score_line);
    if (!score)
        return;  // a game whose end printed no score is no best game
    for (const std::string& line : keep_score(scores_dir(), replay_bytes, *score, std::time(nullptr)))
        std::fprintf(stderr, "pengorm: %s\n", line.c_str());
}

}  // namespace app
