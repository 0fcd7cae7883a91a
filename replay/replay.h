// Replays: a game's inputs (the seed, and each keyboard answer by the frame it
// came in), the data files it was played on and how it ended; the recorder that
// is told what passed, the player the answers come from, and the file format
// (docs/replays.md) they are kept in. The same code on every PC.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "machine/files.h"
#include "replay/sha256.h"

namespace replay {

inline constexpr int format_version = 1;
inline constexpr std::size_t max_embedded_bytes = 1u << 20;  // each data file
inline constexpr std::size_t max_answer_bytes = 4u << 20;    // a recorder stops before its answers grow past this
inline constexpr std::size_t worst_answer_bytes = 12;        // what the recorder counts for each answer
inline constexpr std::size_t max_score_line = 255;
inline constexpr long max_frames = 1L << 24;  // 13 days of play
inline constexpr int max_ordinal = 1 << 16;   // keyboard calls in one frame
// The most answers a recorder writes: up to its cap at a frame's start, then
// that frame's calls.
inline constexpr std::size_t max_answers = max_answer_bytes / worst_answer_bytes + max_ordinal;
// The largest file a recorder can write (its answers, the embedded files and a
// head of at most a KiB), to the MiB: a reader reads no more.
inline constexpr std::size_t max_file_bytes =
    (((1024 + 2 * (8 + max_embedded_bytes) + max_answers * worst_answer_bytes) >> 20) + 1) << 20;

// One keyboard answer other than kbhit's 0, "no key waits".
struct Answer {
    enum class Call : std::uint8_t { kbhit, getch };
    long frame;   // retrace starts the game had seen when it asked
    int ordinal;  // the keyboard calls it had made since that retrace start
    Call call;
    int code;  // getch: 0..255; kbhit: -1
    bool operator==(const Answer&) const = default;
};

struct DataFileRecord {
    Digest sha256{};
    std::optional<std::vector<std::uint8_t>> bytes;  // when embedded
    bool operator==(const DataFileRecord&) const = default;
};

struct Replay {
    bool finished = false;  // the game reached its end; else it was stopped at `frames`
    std::uint32_t seed = 0;
    long frames = 0;                       // retrace starts the game saw in all
    std::string score_line;                // what the game printed (empty when unfinished)
    std::array<DataFileRecord, 2> data{};  // machine::data_files: the picture, the level
    std::vector<Answer> answers;           // in the order the game got them
    bool operator==(const Replay&) const = default;
    bool embedded() const { return data[0].bytes && data[1].bytes; }
};

std::vector<std::uint8_t> encode(const Replay& replay);

// What went wrong reading a replay: each names it in one line.
struct ReadError {
    enum class Kind { unreadable, not_a_replay, version, truncated, corrupt, too_large };
    Kind kind;
    std::string message;
};

struct ReadResult {
    std::optional<Replay> replay;
    ReadError error{};  // when there is no replay
};

// Bytes in memory read as a stream (they must outlive it).
class BytesFile final : public machine::DataFile {
public:
    explicit BytesFile(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t read(unsigned char* buffer, std::size_t size) override;

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Reads a replay from a stream, never more than max_file_bytes of it. Throws
// nothing: the page's build has no exceptions.
ReadResult decode(machine::DataFile& in);
ReadResult decode(std::span<const std::uint8_t> bytes);

// Counts the game's frames and keyboard calls from what it read at port 3DAh:
// a frame ends at each read that finds the retrace bit set after one that found
// it clear, which is where the game's every retrace wait ends. So the count is
// the game's own, the same on every PC whatever its clock.
class FrameCounter {
public:
    bool status(unsigned char value);  // each read of 3DAh, as the game got it; true when a frame ended
    long frame() const { return frame_; }
    int ordinal() const { return ordinal_; }
    void next_call() { ++ordinal_; }

private:
    bool last_bit_ = true;  // a first read that finds it set starts no frame
    long frame_ = 0;
    int ordinal_ = 0;
};

// What the replay's PC tells as the game's input passes: the seed randomize used, every
// read of 3DAh, every kbhit and getch answer, the text the game printed.
class Recorder {
public:
    void seed(std::uint32_t s) { replay_.seed = s; }
    void status(unsigned char value);
    void kbhit(int answer);
    void getch(int code);
    void text(std::string_view text);

    bool stopped() const { return stopped_; }  // full: the rest of the game goes unrecorded
    // The replay so far: finished (the game ended) or stopped where it is now.
    // The caller fills in the data files.
    Replay result(bool finished) const;

private:
    void add(Answer a);
    void stop_in_frame();

    FrameCounter counter_;
    Replay replay_;
    std::size_t answer_bytes_ = 0;  // an over-estimate of their encoding
    bool stopped_ = false;
};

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

// The SHA-256 of a file read whole as a stream, or nothing if it cannot be opened.
std::optional<Digest> file_sha256(const std::string& path);

// Why the replay cannot play on the data files in `dir`, or nothing; the
// replay's embedded files need no directory.
std::optional<std::string> data_mismatch(const Replay& r, const std::string& dir);

}  // namespace replay
