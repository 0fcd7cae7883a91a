// A game's session with its replay.
#include "replay/session.h"

#include "replay/codec.h"
#include "replay/file_hash.h"

namespace replay {

namespace {

// On failure `into` keeps what it held, so a replay loaded earlier stays loaded.
std::optional<std::string> loaded(ReadResult read, std::optional<Replay>& into)
{
    if (!read.replay)
        return read.error.message;
    into = std::move(read.replay);
    return std::nullopt;
}

}  // namespace

// Two digests of 64 characters and the dash make 129, the same form check_replay builds from the
// digests a replay names.
std::optional<std::string> level_name(const std::string& dir)
{
    const auto picture = file_sha256(dir + "/" + machine::data_files[0]);
    const auto level = file_sha256(dir + "/" + machine::data_files[1]);
    if (!picture || !level)
        return std::nullopt;
    return hex(*picture) + "-" + hex(*level);
}

Embedded with_data(std::span<const std::uint8_t> replay, const std::string& dir)
{
    ReadResult read = decode(replay);
    if (!read.replay)
        return {{}, read.error.message};
    // These bytes go back unchanged, so their SHA-256 stays the same; the encode below makes other
    // bytes, with another hash.
    if (read.replay->embedded())
        return {{replay.begin(), replay.end()}, {}};  // it carries its data already
    if (auto why = data_mismatch(*read.replay, dir))
        return {{}, *why};
    if (auto why = hash_data_files(dir, true, read.replay->data))  // the same files: data_mismatch saw to it
        return {{}, *why};
    return {encode(*read.replay), {}};
}

std::optional<std::string> Session::load(machine::DataFile& in) { return loaded(decode(in), loaded_); }

std::optional<std::string> Session::load(std::span<const std::uint8_t> bytes) { return loaded(decode(bytes), loaded_); }

std::optional<std::string> Session::check_data(const std::string& dir) const
{
    return loaded_ ? data_mismatch(*loaded_, dir) : std::nullopt;
}

std::optional<std::string> Session::check_finished() const
{
    if (loaded_ && !loaded_->finished)
        return unfinished_line(loaded_->frames);
    return std::nullopt;
}

std::optional<std::string> Session::hash_data_files(const std::string& dir, bool embed)
{
    // Qualified, because inside the class the member's own name hides the namespace's function.
    return replay::hash_data_files(dir, embed, data_);
}

// The ReplayPc keeps `inner` by reference, so `inner` must outlive its use here.
ReplayPc& Session::start(machine::Pc& inner, Player::OnLeave on_leave)
{
    if (loaded_) {
        // The player keeps the replay (one copy of it: the page's heap is small).
        Replay r = std::move(*loaded_);
        // Moving out of an optional leaves it engaged: without the reset, check_data and
        // check_finished would judge the emptied replay. watching() stays true through the player.
        loaded_.reset();
        return pc_.emplace(inner, std::move(r), on_leave);
    }
    return pc_.emplace(inner);
}

// Needs start to have run: pc_ is dereferenced untested, here and in score_line and verdict.
std::vector<std::uint8_t> Session::encode_replay(bool finished) const
{
    Replay r = pc_->recorder().result(finished);
    // a watched game's replay names the data it was played on
    r.data = pc_->player() ? pc_->player()->replay().data : data_;
    return encode(r);
}

std::string Session::score_line() const { return pc_->recorder().result(true).score_line; }

// Needs a watched game too: player() is null when start found no loaded replay.
std::optional<std::string> Session::verdict() const { return pc_->player()->check_end(score_line()); }

}  // namespace replay
