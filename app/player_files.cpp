// The player's own files, as the executable wires them: the settings file where
// this build has it (app/settings_part.h), Print's PNG, and the best scores.
#include "app/player_files.h"

#include <cstdio>
#include <ctime>

#include "app/best_scores.h"
#include "app/screenshot.h"
#include "app/settings_part.h"
#include "app/user_dirs.h"

namespace app {

void add_player_files(machine::sdl::SdlPc::Options& options)
{
    add_settings(options);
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
