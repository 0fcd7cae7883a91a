/*
 * Builds a replay from the calls a game makes: status counts frames, while kbhit and getch store
 * answers under the current frame and call number. Reaching a limit sets stopped_, after which
 * input is ignored and frames stays fixed. result gives a copy, so recording can go on after it.
 */
#include "replay/recorder.h"

#include <algorithm>

namespace replay {

void Recorder::status(unsigned char value)
{
    if (stopped_)
        return;
    if (!counter_.status(value))
        return;
    // Tested as a new frame begins, so the frame before is whole and no answer has to be removed.
    if (counter_.frame() > max_frames || answer_bytes_ > max_answer_bytes) {
        stopped_ = true;  // the replay ends with the frame before this one
        replay_.frames = counter_.frame() - 1;
    }
}

void Recorder::add(Answer a)
{
    replay_.answers.push_back(a);
    answer_bytes_ += worst_answer_bytes;
}

void Recorder::stop_in_frame()
{
    // A frame cut short would not play back whole: the replay ends before it.
    stopped_ = true;
    replay_.frames = counter_.frame() - 1;
    std::erase_if(replay_.answers, [&](const Answer& a) { return a.frame > replay_.frames; });
}

void Recorder::kbhit(int answer)
{
    if (stopped_)
        return;
    if (counter_.ordinal() >= max_ordinal)
        return stop_in_frame();
    if (answer != 0)
        add({counter_.frame(), counter_.ordinal(), Answer::Call::kbhit, -1});
    counter_.next_call();
}

void Recorder::getch(int code)
{
    if (stopped_)
        return;
    if (counter_.ordinal() >= max_ordinal)
        return stop_in_frame();
    add({counter_.frame(), counter_.ordinal(), Answer::Call::getch, code & 255});
    counter_.next_call();
}

void Recorder::text(std::string_view text)
{
    const std::size_t room = max_score_line - std::min(max_score_line, replay_.score_line.size());
    replay_.score_line.append(text.substr(0, room));
}

Replay Recorder::result(bool finished) const
{
    Replay r = replay_;
    // A recording that hit a limit counts as unfinished even if the game itself ended, and then
    // holds no score line.
    r.finished = finished && !stopped_;
    if (!r.finished)
        r.score_line.clear();
    if (!stopped_)
        r.frames = counter_.frame();
    return r;
}

}  // namespace replay
