// The replay format (docs/replays.md), its recorder and its player.
#include "replay/replay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "machine/retrace.h"

namespace replay {

namespace {

constexpr char magic[8] = {'P', 'G', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr std::uint8_t flag_finished = 1, flag_embedded = 2;
// An answer entry's first number: the frame gap times two, plus this bit when
// the entry is a single answer spelled out; without it, the entry is a key (kbhit
// answered -1 as the frame's first keyboard call, getch its code as the second).
constexpr unsigned single_bit = 1;
constexpr std::uint8_t tag_kbhit = 0, tag_getch = 1;

class Writer {
public:
    void byte(std::uint8_t b) { out.push_back(b); }
    // The cast drops the bits above the low eight, and | 0x80 marks that more follow. 127 is the
    // largest value in one byte; 128 becomes 0x80 0x01.
    void number(std::uint64_t v)
    {
        while (v >= 0x80) {
            byte(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        byte(static_cast<std::uint8_t>(v));
    }
    void bytes(std::span<const std::uint8_t> b) { out.insert(out.end(), b.begin(), b.end()); }
    std::vector<std::uint8_t> out;
};

// The replay's bytes in order, through a small buffer, hashed as they pass,
// and never more than max_file_bytes. The first fault is kept and ends the
// reading: every read after it gives 0, so the reader's loops run out at once.
class Reader {
public:
    explicit Reader(machine::DataFile& in) : in_(in) {}

    bool failed() const { return failure_.has_value(); }
    const ReadError& failure() const { return *failure_; }

    // Faults are values here, so nothing unwinds: the caller carries on with zeros until its next
    // look at failed().
    void fail(ReadError::Kind kind, std::string what)
    {
        if (!failure_)
            failure_ = ReadError{kind, std::move(what)};
    }
    void corrupt(const std::string& what) { fail(ReadError::Kind::corrupt, "corrupt replay file (" + what + ")"); }

    std::uint8_t byte()
    {
        if (failure_)
            return 0;
        // Refills when the buffer is used up. The old contents go into the hash first, as the read
        // overwrites them; a read of 0 bytes means the stream ended where a byte was still due.
        if (next_ == end_) {
            hash_.add({buffer_, end_});
            next_ = 0;
            end_ = in_.read(buffer_, sizeof buffer_);
            if (end_ == 0) {
                fail(ReadError::Kind::truncated,
                     "truncated replay file (it ends after " + std::to_string(total_) + " bytes)");
                return 0;
            }
        }
        if (++total_ > max_file_bytes) {
            too_large();
            return 0;
        }
        return buffer_[next_++];
    }

    // Reads a number of at most five bytes, seven bits from each, lowest first. limit is
    // inclusive. If the stream fails midway, byte() gives 0, which looks like a last byte, so the
    // result is tested against failure_ before it is returned.
    std::uint64_t number(std::uint64_t limit, const char* what)
    {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 35 && !failure_; shift += 7) {
            std::uint8_t b = byte();
            v |= std::uint64_t{b & 0x7Fu} << shift;
            if (!(b & 0x80)) {
                if (v > limit) {
                    corrupt(std::string(what) + " out of range");
                    return 0;
                }
                return failure_ ? 0 : v;
            }
        }
        corrupt(std::string("an over-long number for ") + what);
        return 0;
    }

    void bytes(std::uint8_t* out, std::size_t n)
    {
        // On a fault the rest of out keeps what it held, so callers have to look at failed()
        // before they use it.
        for (std::size_t i = 0; i < n && !failure_; ++i)
            out[i] = byte();
    }

    // Everything read so far, less what is still in the buffer.
    Digest digest_so_far()
    {
        // The bytes up to next_ have been read but not hashed yet. Adding them to a copy leaves
        // hash_ as byte() expects it, with this buffer still to be added whole at the next refill.
        Sha256 copy = hash_;
        copy.add({buffer_, next_});
        return copy.finish();
    }

    // Whether the stream ends here; bytes after the end are a fault.
    void expect_end()
    {
        if (failure_)
            return;
        // With bytes left in the buffer the stream plainly goes on; otherwise a read has to find
        // out.
        if (next_ == end_) {
            next_ = 0;
            end_ = in_.read(buffer_, sizeof buffer_);
        }
        if (end_ == next_)
            return;
        // Bytes after the end: a file over the cap is named as such, read no further than it.
        for (std::size_t seen = total_ + (end_ - next_); seen <= max_file_bytes; seen += end_) {
            // Reads on just to choose the message: the stream ending within the cap is corrupt,
            // and passing the cap is too large.
            end_ = in_.read(buffer_, sizeof buffer_);
            if (end_ == 0)
                return corrupt("bytes after its end");
        }
        too_large();
    }

private:
    void too_large()
    {
        fail(ReadError::Kind::too_large, "replay file over " + std::to_string(max_file_bytes >> 20) + " MiB");
    }

    machine::DataFile& in_;
    std::uint8_t buffer_[4096];
    std::size_t next_ = 0, end_ = 0;
    std::size_t total_ = 0;
    Sha256 hash_;
    std::optional<ReadError> failure_;
};

bool at(const Answer& a, long frame, int ordinal) { return a.frame == frame && a.ordinal == ordinal; }

// Strict order by frame, then by call within the frame: (5, 1) is before (5, 2) and (6, 0), and an
// answer is not before itself.
bool before(const Answer& a, const Answer& b)
{
    return a.frame < b.frame || (a.frame == b.frame && a.ordinal < b.ordinal);
}

Replay read(Reader& in)
{
    char head[8];
    for (char& c : head)
        c = static_cast<char>(in.byte());
    // A file shorter than the magic is reported as truncated, and its missing bytes are not
    // compared.
    if (in.failed())
        return {};
    if (std::memcmp(head, magic, sizeof magic) != 0) {
        in.fail(ReadError::Kind::not_a_replay, "not a replay file");
        return {};
    }
    const auto version = in.number(UINT32_MAX, "the format version");
    if (!in.failed() && version != format_version) {
        in.fail(ReadError::Kind::version, "replay format version " + std::to_string(version) +
                                              "; this pengorm reads version " + std::to_string(format_version));
    }
    Replay r;
    const std::uint8_t flags = in.byte();
    // Only bits 1 and 2 are known: a flags byte of 4 leaves 4 here and is refused.
    if (flags & ~(flag_finished | flag_embedded))
        in.corrupt("unknown flags");
    if (in.failed())
        return {};
    r.finished = flags & flag_finished;
    // Lowest byte first, whatever the machine's own order: 78 56 34 12 in the file is the seed
    // 0x12345678.
    for (int i = 0; i < 4; ++i)
        r.seed |= std::uint32_t{in.byte()} << (8 * i);
    r.frames = static_cast<long>(in.number(max_frames, "the frame count"));
    r.score_line.resize(in.number(max_score_line, "the score line's length"));
    for (char& c : r.score_line)
        c = static_cast<char>(in.byte());
    for (auto& d : r.data)
        in.bytes(d.sha256.data(), d.sha256.size());
    if (flags & flag_embedded) {
        for (std::size_t i = 0; i < 2 && !in.failed(); ++i) {
            // The size is bounded before the vector is made. After a fault it is 0, and the loop
            // ends.
            auto& file = r.data[i].bytes.emplace(in.number(max_embedded_bytes, "an embedded file's size"));
            in.bytes(file.data(), file.size());
            // Each embedded file has to match the digest read above, so the record cannot name one
            // file and carry another.
            if (!in.failed() && sha256(file) != r.data[i].sha256)
                in.corrupt(std::string("the embedded ") + machine::data_files[i] + " does not match its SHA-256");
        }
    }
    // A key counts as one entry here but as two answers below, where the limit is applied again.
    const auto entries = in.number(max_answers, "the count of answers");
    long frame = 0;
    for (std::uint64_t e = 0; e < entries && !in.failed(); ++e) {
        // The limit is the largest gap, doubled, plus the single bit, so halving it gives at most
        // max_frames. As the loop stops once frame passes r.frames, the sum stays small.
        const auto head_number = in.number(std::uint64_t{max_frames} * 2 + 1, "a frame gap");
        frame += static_cast<long>(head_number >> 1);
        if (frame > r.frames)
            in.corrupt("an answer after the last frame");
        if (head_number & single_bit) {
            const int ordinal = static_cast<int>(in.number(max_ordinal, "a call's ordinal"));
            const std::uint8_t tag = in.byte();
            if (tag == tag_kbhit)
                r.answers.push_back({frame, ordinal, Answer::Call::kbhit, -1});
            else if (tag == tag_getch)
                r.answers.push_back({frame, ordinal, Answer::Call::getch, in.byte()});
            else
                in.corrupt("an unknown kind of answer");
        } else {
            // A key's kbhit and its place in the frame are implied by the entry; just the gap and
            // the code are in the file.
            r.answers.push_back({frame, 0, Answer::Call::kbhit, -1});
            r.answers.push_back({frame, 1, Answer::Call::getch, in.byte()});
        }
        const std::size_t n = r.answers.size();
        if (n > max_answers)
            in.corrupt("more answers than a recorder writes");
        // The first new answer stands at n - fresh and the last older one just before it. Since
        // before() is strict, two answers for the same call are refused. The first entry has
        // nothing to be compared with.
        const std::size_t fresh = head_number & single_bit ? 1 : 2;
        if (n > fresh && !before(r.answers[n - fresh - 1], r.answers[n - fresh]))
            in.corrupt("answers out of order");
    }
    if (in.failed())
        return {};
    // Taken here because reading the stored digest moves the reader past the part that the digest
    // covers.
    const Digest expected = in.digest_so_far();
    Digest stored{};
    in.bytes(stored.data(), stored.size());
    if (!in.failed() && stored != expected)
        in.corrupt("its checksum does not match");
    // Last, since it may overwrite the buffer without hashing it. A fault found here still counts:
    // decode looks at the reader after read() returns.
    in.expect_end();
    return r;
}

}  // namespace

// Layout: magic, version, flags, seed, frame count, score line, digests, embedded files if
// flagged, entry count, entries, checksum. The answers must be in order, and their frames within
// r.frames, for the result to decode again.
std::vector<std::uint8_t> encode(const Replay& r)
{
    Writer w;
    w.bytes({reinterpret_cast<const std::uint8_t*>(magic), sizeof magic});
    w.number(format_version);
    // Needs the bytes of both files: a single flag covers the pair, and with just one present
    // neither is written.
    const bool embedded = r.data[0].bytes && r.data[1].bytes;
    w.byte(static_cast<std::uint8_t>((r.finished ? flag_finished : 0) | (embedded ? flag_embedded : 0)));
    for (int i = 0; i < 4; ++i)
        w.byte(static_cast<std::uint8_t>(r.seed >> (8 * i)));
    w.number(static_cast<std::uint64_t>(r.frames));
    const std::size_t score_size = std::min(r.score_line.size(), max_score_line);
    w.number(score_size);
    w.bytes({reinterpret_cast<const std::uint8_t*>(r.score_line.data()), score_size});
    for (const auto& d : r.data)
        w.bytes(d.sha256);
    if (embedded) {
        for (const auto& d : r.data) {
            w.number(d.bytes->size());
            w.bytes(*d.bytes);
        }
    }
    // Most answers come in pairs of a key: one byte of gap and one of code.
    Writer entries;
    std::size_t count = 0;
    long frame = 0;
    for (std::size_t i = 0; i < r.answers.size(); ++count) {
        const Answer& a = r.answers[i];
        // The distance from the previous entry, or from frame 0 for the first. Answers in frames
        // 5, 5 and 9 give gaps of 5, 0 and 4.
        const auto gap = static_cast<std::uint64_t>(a.frame - frame);
        frame = a.frame;
        // The short form stands for exactly calls 0 and 1 of a frame, so a key read later in the
        // frame, or a getch with no kbhit just before it, has to be spelled out. The size test
        // guards the look at i + 1.
        const bool key = a.call == Answer::Call::kbhit && a.ordinal == 0 && i + 1 < r.answers.size() &&
                         r.answers[i + 1].call == Answer::Call::getch && at(r.answers[i + 1], a.frame, 1);
        if (key) {
            entries.number(gap << 1);
            entries.byte(static_cast<std::uint8_t>(r.answers[i + 1].code));
            i += 2;
            continue;
        }
        entries.number(gap << 1 | single_bit);
        entries.number(static_cast<std::uint64_t>(a.ordinal));
        // A kbhit needs no value, as the decoder gives it -1; a getch is followed by its code.
        if (a.call == Answer::Call::kbhit) {
            entries.byte(tag_kbhit);
        } else {
            entries.byte(tag_getch);
            entries.byte(static_cast<std::uint8_t>(a.code));
        }
        ++i;
    }
    w.number(count);
    w.bytes(entries.out);
    // Has to stay the last write: the reader takes the digest of what precedes it and then expects
    // the end.
    w.bytes(sha256(w.out));
    return w.out;
}

std::size_t BytesFile::read(unsigned char* buffer, std::size_t size)
{
    // A short or zero count is not a fault here; Reader goes by the count it gets and takes 0 as
    // the end.
    const std::size_t n = std::min(size, bytes_.size() - at_);
    std::copy_n(bytes_.data() + at_, n, buffer);
    at_ += n;
    return n;
}

ReadResult decode(machine::DataFile& in)
{
    Reader reader(in);
    // A late fault can leave r looking complete, so it is handed out only after the reader has
    // been asked.
    Replay r = read(reader);
    if (reader.failed())
        return {std::nullopt, reader.failure()};
    return {std::move(r), {}};
}

ReadResult decode(std::span<const std::uint8_t> bytes)
{
    BytesFile file(bytes);
    return decode(file);
}

// A set bit that stays set over several reads is one frame: clear, set, set, clear, set gives two.
// Keyboard calls number from 0 again in a new frame, which is what lets a key pair sit at calls 0
// and 1.
bool FrameCounter::status(unsigned char value)
{
    const bool bit = value & machine::retrace_bit;
    const bool began = bit && !last_bit_;
    last_bit_ = bit;
    if (began) {
        ++frame_;
        ordinal_ = 0;
    }
    return began;
}

// --- the recorder ---

void Recorder::status(unsigned char value)
{
    if (stopped_)
        return;
    if (!counter_.status(value))
        return;
    // The answers' size is looked at just when a frame begins, so the frame that went over it is
    // kept whole and becomes the last.
    if (counter_.frame() > max_frames || answer_bytes_ > max_answer_bytes) {
        stopped_ = true;  // the replay ends with the frame before this one
        replay_.frames = counter_.frame() - 1;
    }
}

void Recorder::add(Answer a)
{
    replay_.answers.push_back(a);
    // Adds a worst case for each answer, so the limit is tested without encoding anything.
    answer_bytes_ += worst_answer_bytes;
}

void Recorder::stop_in_frame()
{
    // A frame cut short would not play back whole: the replay ends before it.
    stopped_ = true;
    // The current frame goes, with the answers already stored for it: stopping in frame 8 leaves
    // frames at 7 and drops what was added in 8.
    replay_.frames = counter_.frame() - 1;
    std::erase_if(replay_.answers, [&](const Answer& a) { return a.frame > replay_.frames; });
}

void Recorder::kbhit(int answer)
{
    if (stopped_)
        return;
    // read() refuses ordinals above max_ordinal, so the recording stops before it could store one.
    if (counter_.ordinal() >= max_ordinal)
        return stop_in_frame();
    // A kbhit that found no key is left out but still counted as a call, so the player can take
    // the gap in ordinals as the answer 0.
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
    // The file has one byte for a code, so the stored value is cut to match what a decoded replay
    // gives: 321 becomes 65.
    add({counter_.frame(), counter_.ordinal(), Answer::Call::getch, code & 255});
    counter_.next_call();
}

void Recorder::text(std::string_view text)
{
    // min keeps the subtraction from wrapping when the line is already at the cap; room is then 0
    // and nothing is added.
    const std::size_t room = max_score_line - std::min(max_score_line, replay_.score_line.size());
    replay_.score_line.append(text.substr(0, room));
}

Replay Recorder::result(bool finished) const
{
    Replay r = replay_;
    r.finished = finished && !stopped_;
    // Text gathered from a game that was cut off is no final score, so it is dropped from the
    // copy; the recorder keeps its own.
    if (!r.finished)
        r.score_line.clear();
    // After a stop the frame count was fixed earlier and must not be replaced by the running
    // counter.
    if (!stopped_)
        r.frames = counter_.frame();
    return r;
}

// --- the player ---

void Player::leave(Stop stop)
{
#if defined(__cpp_exceptions)
    // Thrown out of the call the game is making. In the other mode, or in a build without
    // exceptions, control returns to the caller, which therefore needs an answer to give after
    // leave().
    if (on_leave_ == OnLeave::stop)
        throw stop;
#endif
    if (!left_)
        left_ = std::move(stop);
}

void Player::end_game(const std::string& why) { leave(Stop(Stop::Why::diverged, counter_.frame(), why)); }

void Player::diverged(const char* what)
{
    leave(Stop(Stop::Why::diverged, counter_.frame(),
               "the game went another way at frame " + std::to_string(counter_.frame()) + " (" + what + ")"));
}

// An answer behind the current frame and call can no longer be asked for. With one pending at (5,
// 0), a game already at call 1 of frame 5 has missed it; at call 0 it has not.
void Player::check_not_skipped()
{
    if (next_ < replay_.answers.size() && before(replay_.answers[next_], {counter_.frame(), counter_.ordinal(), {}, 0}))
        diverged("it did not ask for a key the replay holds");
}

void Player::status(unsigned char value)
{
    // The order matters: the counter has to see the value even when left_ is set.
    if (!counter_.status(value) || left_)
        return;
    if (counter_.frame() > replay_.frames) {
        if (replay_.finished)
            leave(Stop(Stop::Why::past_end, replay_.frames,
                       "the game went on past the replay's end at frame " + std::to_string(replay_.frames)));
        else
            leave(Stop(Stop::Why::recording_ended, replay_.frames, unfinished_line(replay_.frames)));
        return;
    }
    // Call 0 of the new frame is the point of comparison, so this finds keys left over from
    // earlier frames.
    check_not_skipped();
}

int Player::kbhit()
{
    // Has to run before next_call(): afterwards the counter stands one call on, and the answer due
    // now would look skipped.
    if (!left_)
        check_not_skipped();
    counter_.next_call();
    if (left_)
        return -1;  // Esc waits
    const Answer* a = next_ < replay_.answers.size() ? &replay_.answers[next_] : nullptr;
    if (!a || !at(*a, counter_.frame(), counter_.ordinal() - 1))
        return 0;
    // The place matches but holds a key read. Where leave() returned, -1 sends the game on to
    // getch, which gives Esc.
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
        // Place and kind must both match before next_ moves on; otherwise the game has diverged
        // and 27, the code of Esc, is returned.
        if (a && at(*a, counter_.frame(), counter_.ordinal() - 1) && a->call == Answer::Call::getch)
            return replay_.answers[next_++].code;
        diverged("it read a key the replay does not hold");
    }
    return 27;
}

// Gives just one difference, the earliest test that fails: why the player left, then the frame,
// the unread keys, and the score last.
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
        // Takes its string by value and cuts the line ends for the message; the comparison above
        // is of the full text.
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

std::optional<Digest> file_sha256(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    Sha256 hash;
    auto buffer = std::make_unique<std::uint8_t[]>(65536);  // not on the stack: the page's is 64 KiB in all
    while (std::size_t n = std::fread(buffer.get(), 1, 65536, file))
        hash.add({buffer.get(), n});
    // A read error ends the loop just as the end of the file does, so without this test a partial
    // hash could pass for the file's.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return std::nullopt;
    return hash.finish();
}

std::optional<std::string> data_mismatch(const Replay& r, const std::string& dir)
{
    auto short_hex = [](const Digest& d) { return hex(d).substr(0, 12); };
    for (std::size_t i = 0; i < 2; ++i) {
        // An embedded file was checked against its digest when the replay was decoded, so the disk
        // is not looked at.
        if (r.data[i].bytes)
            continue;
        const std::string path = dir + "/" + machine::data_files[i];
        auto digest = file_sha256(path);
        if (!digest)
            return "cannot read " + path;
        // Names the digests by their first 12 hex digits, enough to tell them apart in one line;
        // the comparison is of the whole digests.
        if (*digest != r.data[i].sha256)
            return "played on other data: " + path + " (SHA-256 " + short_hex(*digest) + "...) is not the replay's " +
                   machine::data_files[i] + " (" + short_hex(r.data[i].sha256) + "...)";
    }
    return std::nullopt;
}

}  // namespace replay
