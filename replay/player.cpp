/*
 * Feeds a recorded game's keys back by position: the counter gives the current frame and call, and
 * next_ points at the first answer not yet used. status moves the frame on, kbhit and getch move
 * the call on, and each looks for an answer that was passed over. A mismatch goes through leave,
 * which throws or notes the reason in left_; from then on the keyboard calls answer Esc. check_end
 * is for after the game has returned.
 */
#include "replay/player.h"

namespace replay {

void Player::leave(Stop stop)
{
#if defined(__cpp_exceptions)
    if (on_leave_ == OnLeave::stop)
        throw stop;
#endif
    // The first reason stays: once Esc is being answered, later differences follow from that.
    if (!left_)
        left_ = std::move(stop);
}

void Player::end_game(const std::string& why) { leave(Stop(Stop::Why::diverged, counter_.frame(), why)); }

void Player::diverged(const char* what)
{
    leave(Stop(Stop::Why::diverged, counter_.frame(),
               "the game went another way at frame " + std::to_string(counter_.frame()) + " (" + what + ")"));
}

void Player::check_not_skipped()
{
    if (next_ < replay_.answers.size() && replay_.answers[next_].before({counter_.frame(), counter_.ordinal(), {}, 0}))
        diverged("it did not ask for a key the replay holds");
}

void Player::status(unsigned char value)
{
    // The counter is asked first, so frames go on being counted after the player has left.
    if (!counter_.status(value) || left_)
        return;
    // The replay's last frame itself is allowed: with frames at 100, the player leaves when 101
    // begins.
    if (counter_.frame() > replay_.frames) {
        if (replay_.finished)
            leave(Stop(Stop::Why::past_end, replay_.frames,
                       "the game went on past the replay's end at frame " + std::to_string(replay_.frames)));
        else
            leave(Stop(Stop::Why::recording_ended, replay_.frames, unfinished_line(replay_.frames)));
        return;
    }
    check_not_skipped();
}

int Player::kbhit()
{
    if (!left_)
        check_not_skipped();
    // Counted before the early returns, so the call's own ordinal is ordinal() - 1 from here on.
    counter_.next_call();
    if (left_)
        return -1;  // Esc waits
    const Answer* a = next_ < replay_.answers.size() ? &replay_.answers[next_] : nullptr;
    // No answer at this place means no key was waiting, as the recorder stores no kbhit that gave
    // 0. The pending answer stays for a later call.
    if (!a || !a->at(counter_.frame(), counter_.ordinal() - 1))
        return 0;
    if (a->call != Answer::Call::kbhit) {
        diverged("it asked whether a key waits where the replay has a key read");
        return -1;
    }
    ++next_;
    return -1;
}

int Player::getch()
{
    if (!left_)
        check_not_skipped();
    counter_.next_call();
    if (!left_) {
        const Answer* a = next_ < replay_.answers.size() ? &replay_.answers[next_] : nullptr;
        if (a && a->at(counter_.frame(), counter_.ordinal() - 1) && a->call == Answer::Call::getch)
            return replay_.answers[next_++].code;
        diverged("it read a key the replay does not hold");
    }
    return 27;
}

std::optional<std::string> Player::check_end(const std::string& printed) const
{
    if (left_)
        return left_->what();
    const std::string at_frame = "the game ended at frame " + std::to_string(counter_.frame());
    if (!replay_.finished && counter_.frame() == replay_.frames)  // stopped in its end sequence
        return unfinished_line(replay_.frames);
    if (!replay_.finished)
        return at_frame + ", before the unfinished replay's stop at frame " + std::to_string(replay_.frames);
    if (counter_.frame() != replay_.frames)
        return at_frame + ", the replay at frame " + std::to_string(replay_.frames);
    if (next_ != replay_.answers.size())
        return at_frame + " with " + std::to_string(replay_.answers.size() - next_) + " of the replay's keys unread";
    if (printed != replay_.score_line) {
        auto line = [](std::string s) {
            while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
                s.pop_back();
            return "'" + s + "'";
        };
        return "the score differs: the game printed " + line(printed) + ", the replay holds " +
               line(replay_.score_line);
    }
    return std::nullopt;
}

std::string unfinished_line(long frames)
{
    return "the replay is unfinished: its game was stopped at frame " + std::to_string(frames);
}

}  // namespace replay
