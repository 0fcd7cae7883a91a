// The desktop's comforts as the executable wires them: the parts this build has,
// and each finished game offered to the best scores.
#include "app/comforts.h"

#include <cstdio>
#include <ctime>

#include "app/best_scores.h"
#include "app/comforts_parts.h"

namespace app {

void add_comforts(machine::sdl::SdlPc::Options& options)
{
    add_settings(options);
    add_print(options);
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
