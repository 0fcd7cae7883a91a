/*
 * Plays the greedy bot on a headless machine and encodes the recorded session as replay bytes. The
 * refused kinds all start from such a finished replay. Four of them decode it, alter its fields
 * and encode it again, so the file stays well formed; truncated() and other_version() work on the
 * raw bytes. Each game has its own machine, bot and session.
 */
#include "replays.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "bot.h"
#include "game/game.h"
#include "machine/headless/headless.h"
#include "replay/codec.h"
#include "replay/session.h"

namespace replays {

namespace {

replay::Replay decoded(const Bytes& bytes)
{
    auto read = replay::decode(bytes);
    if (!read.replay)
        throw std::runtime_error(read.error.message);
    return *read.replay;
}

}  // namespace

Bytes game(const std::string& data_dir, std::uint32_t seed, long turns, bool embed)
{
    machine::HeadlessPc pc(seed);
    pc.set_logging(false);
    pc.use_directory(data_dir);
    bot::Player bot(pc);
    pc.on_retrace([&](const machine::HeadlessPc& m) {
        if (bot.turns() < turns)
            bot.look(m);
    });
    replay::Session session;
    if (auto why = session.hash_data_files(data_dir, embed))
        throw std::runtime_error(*why);
    game::run(session.start(pc));
    return session.encode_replay(true);
}

Bytes game_on_other_data(const std::string& data_dir, const std::string& scratch, std::uint32_t seed, bool embed)
{
    namespace fs = std::filesystem;
    fs::create_directories(scratch);
    fs::copy_file(fs::path(data_dir) / machine::picture_file, fs::path(scratch) / machine::picture_file,
                  fs::copy_options::overwrite_existing);
    std::ifstream in(fs::path(data_dir) / machine::level_file, std::ios::binary);
    std::stringstream level;
    level << in.rdbuf();
    std::string text = level.str();
    std::erase(text, '\r');
    // The unnamed stream closes at the end of this statement, so the level is whole on disk before
    // game() reads it.
    std::ofstream(fs::path(scratch) / machine::level_file, std::ios::binary) << text;
    return game(scratch, seed, 60, embed);
}

Bytes score_changed(const Bytes& finished)
{
    replay::Replay r = decoded(finished);
    r.score_line = "Your Score: 99999\n";
    return replay::encode(r);
}

Bytes key_moved(const Bytes& finished)
{
    replay::Replay r = decoded(finished);
    // The first key with a free frame after it: the replay stays well formed.
    for (std::size_t i = 0; i < r.answers.size(); ++i) {
        const long frame = r.answers[i].frame;
        std::size_t next = i;
        while (next < r.answers.size() && r.answers[next].frame == frame)
            ++next;
        // After the last group, r.frames + 1 stands in for the next key, so no key moves past the
        // final frame.
        const long after = next < r.answers.size() ? r.answers[next].frame : r.frames + 1;
        // With keys at frames 5, 5, 6 and 9, the group at 5 is blocked by the key at 6, but the
        // one at 6 moves to 7.
        if (after > frame + 1) {
            for (std::size_t k = i; k < next; ++k)
                ++r.answers[k].frame;
            return replay::encode(r);
        }
        // The loop's own ++i then lands on next, the start of the following group.
        i = next - 1;
    }
    throw std::runtime_error("no key of this game can move a frame");
}

// Needs at least 40 bytes.
Bytes truncated(const Bytes& finished) { return {finished.begin(), finished.end() - 40}; }

Bytes other_version(const Bytes& finished)
{
    Bytes b = finished;
    b.at(8) = replay::format_version + 1;  // the one byte after the magic
    return b;
}

Bytes unfinished(const Bytes& finished)
{
    replay::Replay r = decoded(finished);
    r.finished = false;
    r.score_line.clear();
    r.frames /= 2;
    // r.frames is already halved here, so the keys past the new end go.
    std::erase_if(r.answers, [&](const replay::Answer& a) { return a.frame > r.frames; });
    return replay::encode(r);
}

Bytes other_data(const Bytes& finished)
{
    replay::Replay r = decoded(finished);
    // Flipping all bits changes the byte whatever it was.
    r.data[1].sha256[0] ^= 0xFF;
    r.data[0].bytes.reset();
    r.data[1].bytes.reset();
    return replay::encode(r);
}

}  // namespace replays
