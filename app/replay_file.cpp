// Replay files on disk, and --verify.
#include "app/replay_file.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "app/data_dir.h"
#include "game/game.h"
#include "machine/common/data_file.h"
#include "machine/headless/headless.h"

namespace app {

std::optional<std::string> load_replay(replay::Session& session, const std::filesystem::path& file)
{
    if (auto why = refusal(file))
        return why;
    auto in = machine::open_file(file);
    if (!in)
        return std::strerror(errno);
    // The session parses the open stream and gives its own reason for a refusal, or nothing once
    // it is loaded.
    return session.load(*in);
}

std::filesystem::path unused_path(const std::filesystem::path& dir, const std::string& base, const std::string& suffix)
{
    std::error_code ec;
    std::filesystem::path p = dir / (base + suffix);
    // symlink_status looks at the link itself, so a dangling link counts as taken too. With a.png
    // and a-2.png there the answer is a-3.png; a status error counts as free and ends the loop.
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(p, ec)); ++n)
        p = dir / (base + "-" + std::to_string(n) + suffix);
    return p;
}

Verdict verify(const std::filesystem::path& file, const std::vector<std::filesystem::path>& data_candidates)
{
    Verdict v;
    auto fail = [&](const std::string& why) {
        v.error = file.string() + ": " + why;
        return v;
    };
    replay::Session session;
    if (auto why = load_replay(session, file))
        return fail(*why);

    machine::HeadlessPc pc;
    pc.set_logging(false);
    // A replay carrying its data needs no directory; otherwise the data found must pass the
    // session's check before the game runs on it.
    if (!session.embedded()) {
        DataDir data = find_data_dir(data_candidates);
        if (!data.error.empty())
            return fail(data.error);
        if (auto why = session.check_data(data.dir.string()))
            return fail(*why);
        pc.use_directory(data.dir);
    }
    try {
        // Stop ends the play early. What was printed up to then is kept on both ways out.
        game::run(session.start(pc));
    } catch (const replay::Stop& stop) {
        v.printed = pc.console_text();
        return fail(stop.what());
    }
    v.printed = pc.console_text();
    if (auto why = session.verdict())
        return fail(*why);
    // Reached only when every check has passed: fail leaves the status at its initial 1.
    v.status = 0;
    return v;
}

std::string local_stamp(std::time_t when, const char* format)
{
    const std::tm local = local_time(when);
    char out[64];
    std::strftime(out, sizeof out, format, &local);
    return out;
}

}  // namespace app
