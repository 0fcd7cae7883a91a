/*
 * Hashes the two data files from disk, and answers with a line of text when one cannot be used and
 * with nothing when there is no complaint. A new game records its files through hash_data_files;
 * data_mismatch later compares the files at hand with those digests. Both go through
 * machine::data_files by the same index as the replay's data records, so the two orders must
 * agree.
 */
#include "replay/file_hash.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "machine/files.h"

namespace replay {

namespace {

// A data file to embed: its bytes, or nothing if it cannot be read or is over the cap.
std::optional<std::vector<std::uint8_t>> read_capped(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    // One byte more than the cap, so that a single read tells a file of exactly the cap (n equals
    // it, accepted) from a longer one (n is one above, refused).
    std::vector<std::uint8_t> out(max_embedded_bytes + 1);
    const std::size_t n = std::fread(out.data(), 1, out.size(), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || n > max_embedded_bytes)
        return std::nullopt;
    out.resize(n);
    return out;
}

}  // namespace

std::optional<Digest> file_sha256(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    Sha256 hash;
    auto buffer = std::make_unique<std::uint8_t[]>(65536);  // not on the stack: the page's is 64 KiB in all
    while (std::size_t n = std::fread(buffer.get(), 1, 65536, file))
        hash.add({buffer.get(), n});
    // fread can give 0 at the end and on an error alike, so the loop's end does not prove a whole
    // file; ferror has to be asked before fclose.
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
        if (r.data[i].bytes)
            continue;
        const std::string path = dir + "/" + machine::data_files[i];
        auto digest = file_sha256(path);
        if (!digest)
            return "cannot read " + path;
        if (*digest != r.data[i].sha256)
            return "played on other data: " + path + " (SHA-256 " + short_hex(*digest) + "...) is not the replay's " +
                   machine::data_files[i] + " (" + short_hex(r.data[i].sha256) + "...)";
    }
    return std::nullopt;
}

std::optional<std::string> hash_data_files(const std::string& dir, bool embed, std::array<DataFileRecord, 2>& data)
{
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string path = dir + "/" + machine::data_files[i];
        if (embed) {
            auto bytes = read_capped(path);
            if (!bytes)
                return path + " cannot be embedded: unreadable, or over " + std::to_string(max_embedded_bytes >> 20) +
                       " MiB";
            // Hashed before the move, which empties the source.
            data[i].sha256 = sha256(*bytes);
            data[i].bytes = std::move(*bytes);
        } else if (auto digest = file_sha256(path)) {
            data[i].sha256 = *digest;
        } else {
            return "cannot read " + path;
        }
    }
    return std::nullopt;
}

}  // namespace replay
