// The player: a game's answers from a replay, and how it ends when the game
// leaves the replay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "replay/frame_counter.h"
#include "replay/replay.h"

namespace replay {

// Why a played-back game stopped before its own end (by_esc: the keyboard's
// Esc, which the replay's PC finds while it plays).
class Stop : public std::runtime_error {
public:
    enum class Why { recording_ended, past_end, diverged, by_esc };
    Stop(Why why, long frame, const std::string& what) : std::runtime_error(what), why_(why), frame_(frame) {}
    Why why() const { return why_; }
    long frame() const { return frame_; }

private:
    Why why_;
    long frame_;
};

// Answers the game's randomize, kbhit and getch from a replay. When the game
// leaves the replay (it asks what the replay has no answer for, skips an answer,
// or plays past the replay's last frame) the player throws Stop out of the PC's
// call, or, on a PC that cannot unwind the game (a build without exceptions
// always), answers Esc from then on, so that the game ends through its own end.
class Player {
public:
    enum class OnLeave { stop, end_game };
    explicit Player(Replay replay, OnLeave on_leave = OnLeave::stop) : replay_(std::move(replay)), on_leave_(on_leave)
    {
    }

    // The player's Esc (end_game only): the game ends at its next keyboard call.
    void end_game(const std::string& why);

    bool ends_game() const { return on_leave_ == OnLeave::end_game; }
    std::uint32_t seed() const { return replay_.seed; }
    void status(unsigned char value);
    int kbhit();
    int getch();

    // After the game returned: what differs from the replay's record, or nothing.
    std::optional<std::string> check_end(const std::string& printed) const;
    long frame() const { return counter_.frame(); }
    const Replay& replay() const { return replay_; }

private:
    void leave(Stop stop);
    void diverged(const char* what);
    void check_not_skipped();

    Replay replay_;
    OnLeave on_leave_;
    FrameCounter counter_;
    std::size_t next_ = 0;
    std::optional<Stop> left_;  // end_game: why the game left, and Esc is answered
};

// What a replay stopped before its game's end says when played: the line of
// the player's stop, and of a page that will not offer it.
std::string unfinished_line(long frames);

}  // namespace replay
