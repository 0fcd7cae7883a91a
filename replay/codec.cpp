// The replay's file format, written and read.
#include "replay/codec.h"

#include <algorithm>
#include <cstring>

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
    // Writes seven bits to a byte, lowest first, with the top bit set while more follow. 300 is
    // 0x12C: the first byte is 0xAC, then 300 >> 7 leaves 2, written as 0x02. Zero takes one byte.
    // Reader::number takes at most five such bytes, so a value must fit in 35 bits to be read
    // back.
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

    // Drops a fault that comes after the first, so the message names the cause and not what
    // followed from it: a caller may go on to test a value it got as 0 and report that too.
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
        // The buffer is hashed just before it is overwritten, so hash_ covers the earlier buffers,
        // and digest_so_far() has to add the used part of the current one. On the first call the
        // buffer is empty and adds nothing.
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
        // The byte that brings the total to max_file_bytes is still given out; the one after it is
        // the fault.
        if (++total_ > max_file_bytes) {
            too_large();
            return 0;
        }
        return buffer_[next_++];
    }

    // Undoes Writer::number: 0xAC 0x02 gives 0x2C | 2 << 7, which is 300. The shift runs 0, 7, 14,
    // 21, 28, so a fifth byte with its top bit set makes the number over-long. A value above limit
    // gives 0, so a caller can size a buffer by the result before it looks at failed().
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
        for (std::size_t i = 0; i < n && !failure_; ++i)
            out[i] = byte();
    }

    // Everything read so far, less what is still in the buffer.
    Digest digest_so_far()
    {
        // Works on a copy so that hash_ can go on taking bytes. With 5000 bytes read through full
        // buffers, hash_ holds 4096 and buffer_ gives the other 904.
        Sha256 copy = hash_;
        copy.add({buffer_, next_});
        return copy.finish();
    }

    // Whether the stream ends here; bytes after the end are a fault.
    void expect_end()
    {
        if (failure_)
            return;
        // A used-up buffer does not tell whether the stream has ended, so one more read is needed;
        // if it gives 0, end_ and next_ are both 0. What is read here skips the hash, so the
        // digest must have been taken earlier.
        if (next_ == end_) {
            next_ = 0;
            end_ = in_.read(buffer_, sizeof buffer_);
        }
        if (end_ == next_)
            return;
        // Bytes after the end: a file over the cap is named as such, read no further than it.
        for (std::size_t seen = total_ + (end_ - next_); seen <= max_file_bytes; seen += end_) {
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

Replay read(Reader& in)
{
    char head[8];
    for (char& c : head)
        c = static_cast<char>(in.byte());
    if (in.failed())
        return {};
    if (std::memcmp(head, magic, sizeof magic) != 0) {
        in.fail(ReadError::Kind::not_a_replay, "not a replay file");
        return {};
    }
    // Checked before the flags: as the first fault is kept, a file of another version is reported
    // as that even when its flags would be refused too.
    const auto version = in.number(UINT32_MAX, "the format version");
    if (!in.failed() && version != format_version) {
        in.fail(ReadError::Kind::version, "replay format version " + std::to_string(version) +
                                              "; this pengorm reads version " + std::to_string(format_version));
    }
    Replay r;
    const std::uint8_t flags = in.byte();
    if (flags & ~(flag_finished | flag_embedded))
        in.corrupt("unknown flags");
    if (in.failed())
        return {};
    r.finished = flags & flag_finished;
    for (int i = 0; i < 4; ++i)
        r.seed |= std::uint32_t{in.byte()} << (8 * i);
    r.frames = static_cast<long>(in.number(max_frames, "the frame count"));
    // number() bounds the length before memory is taken for it.
    r.score_line.resize(in.number(max_score_line, "the score line's length"));
    for (char& c : r.score_line)
        c = static_cast<char>(in.byte());
    for (auto& d : r.data)
        in.bytes(d.sha256.data(), d.sha256.size());
    if (flags & flag_embedded) {
        for (std::size_t i = 0; i < 2 && !in.failed(); ++i) {
            auto& file = r.data[i].bytes.emplace(in.number(max_embedded_bytes, "an embedded file's size"));
            in.bytes(file.data(), file.size());
            if (!in.failed() && sha256(file) != r.data[i].sha256)
                in.corrupt(std::string("the embedded ") + machine::data_files[i] + " does not match its SHA-256");
        }
    }
    // This bounds the entries. A key entry adds two answers, so the loop checks the count of
    // answers again.
    const auto entries = in.number(max_answers, "the count of answers");
    long frame = 0;
    for (std::uint64_t e = 0; e < entries && !in.failed(); ++e) {
        const auto head_number = in.number(std::uint64_t{max_frames} * 2 + 1, "a frame gap");
        // Gaps add up from frame 0: head numbers 10 and 7 are a key in frame 5, then a single
        // answer three frames on, in frame 8.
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
            r.answers.push_back({frame, 0, Answer::Call::kbhit, -1});
            r.answers.push_back({frame, 1, Answer::Call::getch, in.byte()});
        }
        const std::size_t n = r.answers.size();
        if (n > max_answers)
            in.corrupt("more answers than a recorder writes");
        // How many answers this entry added, so that the last older answer is compared with the
        // first new one. A key's own pair is in order as built. The test n > fresh keeps the index
        // from wrapping on the first entry.
        const std::size_t fresh = head_number & single_bit ? 1 : 2;
        if (n > fresh && !r.answers[n - fresh - 1].before(r.answers[n - fresh]))
            in.corrupt("answers out of order");
    }
    if (in.failed())
        return {};
    // Must come before the stored digest is read, because those bytes move next_ on as well and
    // would be counted in.
    const Digest expected = in.digest_so_far();
    Digest stored{};
    in.bytes(stored.data(), stored.size());
    if (!in.failed() && stored != expected)
        in.corrupt("its checksum does not match");
    in.expect_end();
    return r;
}

}  // namespace

// Writes the fields in the order read() takes them, so a change to one needs the same change in
// the other.
std::vector<std::uint8_t> encode(const Replay& r)
{
    Writer w;
    w.bytes({reinterpret_cast<const std::uint8_t*>(magic), sizeof magic});
    w.number(format_version);
    const bool embedded = r.embedded();
    w.byte(static_cast<std::uint8_t>((r.finished ? flag_finished : 0) | (embedded ? flag_embedded : 0)));
    for (int i = 0; i < 4; ++i)
        w.byte(static_cast<std::uint8_t>(r.seed >> (8 * i)));
    w.number(static_cast<std::uint64_t>(r.frames));
    // read() refuses a longer line, so the text is cut here to a length it takes.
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
    // Counts entries, not answers: a key moves i on by two but count by one. The count stands
    // before the entries in the file, which is why they are gathered in a Writer of their own.
    std::size_t count = 0;
    long frame = 0;
    for (std::size_t i = 0; i < r.answers.size(); ++count) {
        const Answer& a = r.answers[i];
        // The answers must be in frame order: a frame below the last one would wrap to a huge gap.
        const auto gap = static_cast<std::uint64_t>(a.frame - frame);
        frame = a.frame;
        // A kbhit as call 0 and a getch as call 1 of one frame pack into one entry. For code 65
        // three frames on, that is the bytes 6 and 65; the getch spelled out alone would take 7,
        // 1, 1 and 65.
        const bool key = a.call == Answer::Call::kbhit && a.ordinal == 0 && i + 1 < r.answers.size() &&
                         r.answers[i + 1].call == Answer::Call::getch && r.answers[i + 1].at(a.frame, 1);
        if (key) {
            entries.number(gap << 1);
            entries.byte(static_cast<std::uint8_t>(r.answers[i + 1].code));
            i += 2;
            continue;
        }
        entries.number(gap << 1 | single_bit);
        entries.number(static_cast<std::uint64_t>(a.ordinal));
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
    // The digest is worked out before its bytes are appended, so it covers what stands before it,
    // as digest_so_far() does on reading.
    w.bytes(sha256(w.out));
    return w.out;
}

std::size_t BytesFile::read(unsigned char* buffer, std::size_t size)
{
    // at_ does not pass the size, so the subtraction cannot wrap. At the end n is 0, which Reader
    // takes as the end of the stream.
    const std::size_t n = std::min(size, bytes_.size() - at_);
    std::copy_n(bytes_.data() + at_, n, buffer);
    at_ += n;
    return n;
}

ReadResult decode(machine::DataFile& in)
{
    // read() can return a filled replay although its checksum was wrong, so the reader's state
    // decides here, not the replay.
    Reader reader(in);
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

}  // namespace replay
