// SHA-256 (FIPS 180-4), fed in pieces: how a replay names the data files it was
// played on, and how it checks its own bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace replay {

using Digest = std::array<std::uint8_t, 32>;

class Sha256 {
public:
    Sha256();
    void add(std::span<const std::uint8_t> bytes);
    Digest finish();  // once; the object is spent afterwards

private:
    void block(const std::uint8_t* p);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pending_size_ = 0;
    std::uint64_t length_ = 0;  // bytes
};

Digest sha256(std::span<const std::uint8_t> bytes);
std::string hex(const Digest& digest);

}  // namespace replay
