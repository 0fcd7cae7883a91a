// Replay files on disk, and --verify.
#include "app/replay_file.h"

#include <cerrno>
#include <cstring>

#include "app/data_dir.h"
#include "game/game.h"
#include "machine/common/data_file.h"
#include "machine/headless/headless.h"

namespace app {

std::optional<std::string> load_replay(replay::Session& session, const std::filesystem::path& file)
{
    // Asked before opening, since opening a FIFO could already block.
    if (auto why = cannot_read(file))
        return why;
    auto in = machine::open_file(file);
    if (!in)
        return std::strerror(errno);
    return session.load(*in);
}

std::optional<std::string> read_replay_bytes(const std::filesystem::path& file, std::vector<std::uint8_t>& bytes)
{
    if (auto why = cannot_read(file))
        return why;
    auto in = machine::open_file(file);
    if (!in)
        return std::strerror(errno);
    // The extra byte lets the reader tell a file that is too large from one of exactly the largest
    // size.
    bytes.resize(replay::max_file_bytes + 1);
    std::size_t got = 0;
    // A read may bring less than was asked for, so it goes on until the buffer is full or a read
    // brings nothing.
    while (got < bytes.size())
        if (const std::size_t n = in->read(bytes.data() + got, bytes.size() - got))
            got += n;
        else
            break;
    bytes.resize(got);
    return std::nullopt;
}

Verdict verify(const std::filesystem::path& file, const std::vector<std::filesystem::path>& data_candidates)
{
    replay::Session session;
    Verdict v;
    if (auto why = load_replay(session, file))
        v.error = *why;
    else
        v = verify(session, data_candidates);
    // The file's name is put in front here alone, for load failures and failed games alike; the
    // other overload knows no name.
    if (v.status != 0)
        v.error = file.string() + ": " + v.error;
    return v;
}

Verdict verify(replay::Session& session, const std::vector<std::filesystem::path>& data_candidates)
{
    Verdict v;
    // Leaves status at its initial 1, and keeps whatever is in v.printed by then.
    auto fail = [&](const std::string& why) {
        v.error = why;
        return v;
    };
    machine::HeadlessPc pc;
    pc.set_logging(false);
    // An embedded replay brings its own data, so the candidates are not looked at. Otherwise the
    // data must pass the session's check before the game runs on it.
    if (!session.embedded()) {
        DataDir data = find_data_dir(data_candidates);
        if (!data.error.empty())
            return fail(data.error);
        if (auto why = session.check_data(data.dir.string()))
            return fail(*why);
        pc.use_directory(data.dir);
    }
    try {
        game::run(session.start(pc));
    } catch (const replay::Stop& stop) {
        // What the game printed up to the stop is still handed back beside the error.
        v.printed = pc.console_text();
        return fail(stop.what());
    }
    v.printed = pc.console_text();
    // Reaching the end is not enough: the session may still find a difference, and only without
    // one does status become 0.
    if (auto why = session.verdict())
        return fail(*why);
    v.status = 0;
    return v;
}

}  // namespace app
