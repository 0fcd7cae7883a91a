// Replay files on disk, and --verify.
#include "app/replay_file.h"

#include <cerrno>
#include <cstring>

#include "app/data_dir.h"
#include "game/game.h"
#include "machine/common/data_file.h"
#include "machine/headless/headless.h"

namespace app {

namespace {

std::optional<std::vector<std::uint8_t>> read_capped(const std::filesystem::path& path, std::size_t cap)
{
    auto file = machine::open_file(path);
    if (!file)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    std::uint8_t buffer[65536];
    while (std::size_t n = file->read(buffer, sizeof buffer)) {
        out.insert(out.end(), buffer, buffer + n);
        if (out.size() > cap)
            return std::nullopt;
    }
    return out;
}

}  // namespace

LoadedReplay load_replay(const std::filesystem::path& file)
{
    if (auto why = refusal(file))
        return {std::nullopt, *why};
    auto in = machine::open_file(file);
    if (!in)
        return {std::nullopt, std::strerror(errno)};
    replay::ReadResult r = replay::decode(*in);
    return {std::move(r.replay), r.error.message};
}

RecordedData record_data(const std::filesystem::path& dir, bool embed)
{
    RecordedData out;
    for (std::size_t i = 0; i < 2; ++i) {
        const std::filesystem::path path = dir / replay::data_names[i];
        if (embed) {
            auto bytes = read_capped(path, replay::max_embedded_bytes);
            if (!bytes)
                return {{}, path.string() + " cannot be embedded: unreadable, or over " +
                                std::to_string(replay::max_embedded_bytes >> 20) + " MiB"};
            out.data[i].sha256 = machine::sha256(*bytes);
            out.data[i].bytes = std::move(*bytes);
        } else if (auto digest = replay::file_sha256(path)) {
            out.data[i].sha256 = *digest;
        } else {
            return {{}, "cannot read " + path.string()};
        }
    }
    return out;
}

Verdict verify(const std::filesystem::path& file, const std::vector<std::filesystem::path>& data_candidates)
{
    Verdict v;
    auto fail = [&](const std::string& why) {
        v.error = file.string() + ": " + why;
        return v;
    };
    LoadedReplay loaded = load_replay(file);
    if (!loaded.replay)
        return fail(loaded.error);
    const replay::Replay& r = *loaded.replay;

    machine::HeadlessPc pc;
    pc.set_logging(false);
    const bool embedded = r.data[0].bytes && r.data[1].bytes;
    if (embedded) {
        for (std::size_t i = 0; i < 2; ++i)
            pc.add_file(replay::data_names[i], *r.data[i].bytes);
    } else {
        DataDir data = find_data_dir(data_candidates);
        if (!data.error.empty())
            return fail(data.error);
        if (auto why = replay::data_mismatch(r, data.dir.string()))
            return fail(*why);
        pc.use_directory(data.dir);
    }

    replay::Player player(r);
    pc.play_from(&player);
    try {
        game::run(pc);
    } catch (const replay::Stop& stop) {
        v.printed = pc.console_text();
        return fail(stop.what());
    }
    v.printed = pc.console_text();
    if (auto why = player.check_end(v.printed))
        return fail(*why);
    v.status = 0;
    return v;
}

}  // namespace app
