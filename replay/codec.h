// The replay's file format (docs/replays.md): a replay encoded, and decoded with
// its errors as values. It throws nothing: the page's build has no exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/files.h"
#include "replay/replay.h"

namespace replay {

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

// Reads a replay from a stream, never more than max_file_bytes of it.
ReadResult decode(machine::DataFile& in);
ReadResult decode(std::span<const std::uint8_t> bytes);

}  // namespace replay
