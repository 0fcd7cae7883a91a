// The replay's PC: the recorder told, the player asked, the PC under it for the rest.
#include "replay/replay_pc.h"

#include <cstring>

#include "replay/codec.h"

namespace replay {

// Each call takes its answer from the player or from inner_, then passes that same answer to the
// recorder, so a recording holds what the game received. The presence of player_ decides the
// source of keys and seed. During playback real keystrokes are consumed only through esc_typed,
// which kbhit runs before asking the player.
unsigned char ReplayPc::read_input_status()
{
    const unsigned char status = inner_.read_input_status();
    if (player_)
        player_->status(status);
    recorder_.status(status);
    return status;
}

bool ReplayPc::esc_typed()
{
    bool esc = false;
    // Empties the whole queue even after an Esc, so no old keystroke waits for the next poll.
    while (inner_.kbhit()) {
        const int code = inner_.getch();
        if (code == 0)
            inner_.getch();  // an extended key's scan code is no Esc
        else if (code == 27)
            esc = true;
    }
    return esc;
}

int ReplayPc::kbhit()
{
    int answer = 0;
    if (player_) {
        if (esc_typed()) {
            const std::string why = "stopped by Esc at frame " + std::to_string(player_->frame());
#if defined(__cpp_exceptions)
            if (!player_->ends_game())
                throw Stop(Stop::Why::by_esc, player_->frame(), why);
#endif
            // With exceptions compiled in, only a player whose ends_game() is true gets here;
            // without them, every Esc does.
            player_->end_game(why);
        }
        answer = player_->kbhit();
    } else {
        answer = inner_.kbhit();
    }
    recorder_.kbhit(answer);
    return answer;
}

int ReplayPc::getch()
{
    const int code = player_ ? player_->getch() : inner_.getch();
    recorder_.getch(code);
    return code;
}

void ReplayPc::randomize()
{
    if (player_)
        inner_.seed(player_->seed());
    else
        inner_.randomize();
    recorder_.seed(inner_.last_seed());
}

void ReplayPc::write_text(std::string_view text)
{
    recorder_.text(text);  // first: a PC that hands the replay over at the score line hands it whole
    inner_.write_text(text);
}

std::unique_ptr<machine::DataFile> ReplayPc::open_data_file(const char* name)
{
    if (player_) {
        for (std::size_t i = 0; i < 2; ++i) {
            const auto& bytes = player_->replay().data[i].bytes;
            if (bytes && std::strcmp(name, machine::data_files[i]) == 0)
                return std::make_unique<BytesFile>(*bytes);
        }
    }
    return inner_.open_data_file(name);
}

}  // namespace replay
