// Replay files on disk, and --verify.
#include "app/replay_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// What a newly created file gets: 0666 less the umask.
mode_t ordinary_mode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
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

std::optional<std::string> cannot_write(const std::filesystem::path& file)
{
    std::filesystem::path dir = file.parent_path();
    if (dir.empty())
        dir = ".";
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return "cannot write in " + dir.string() + ": " + std::strerror(errno);
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        return file.string() + " is a directory";
    return std::nullopt;
}

std::optional<std::string> write_atomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes)
{
    std::string name = file.filename().string();  // appended, not "." + name: GCC 12 warns wrongly on that
    name.insert(0, 1, '.');
    name.append(".XXXXXX");
    std::string temp = (file.parent_path() / name).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return "cannot write beside " + file.string() + ": " + std::strerror(errno);
    auto fail = [&](const char* what) -> std::optional<std::string> {
        const std::string why = std::string(what) + " " + file.string() + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return why;
    };
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail("cannot write");
        done += static_cast<std::size_t>(n);
    }
    ::fchmod(fd, ordinary_mode());  // mkstemp's 0600 is for a secret, not a replay to share
    if (::fsync(fd) != 0)
        return fail("cannot write");
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        return "cannot write " + file.string() + ": " + std::strerror(errno);
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const std::string why = "cannot write " + file.string() + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return why;
    }
    return std::nullopt;
}

std::filesystem::path unused_path(const std::filesystem::path& dir, const std::string& base, const std::string& suffix)
{
    std::error_code ec;
    std::filesystem::path p = dir / (base + suffix);
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(p, ec)); ++n)
        p = dir / (base + "-" + std::to_string(n) + suffix);
    return p;
}

std::string local_stamp(std::time_t when, const char* format)
{
    std::tm local{};
    localtime_r(&when, &local);
    char out[64];
    std::strftime(out, sizeof out, format, &local);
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
