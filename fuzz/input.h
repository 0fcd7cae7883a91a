// What the fuzzers share: an input cut into parts, a machine that checks what
// the game asks of it, and the one way a fuzzer reports a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "tests/relay.h"

namespace fuzz {

using Span = std::span<const std::uint8_t>;

// A finding: said on stderr, then abort() so that libFuzzer (or the replay) stops on it.
[[noreturn]] inline void finding(const char* what)
{
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

// The input as parts: each sized part is a 3-byte length (cut to what is left)
// and that many bytes; the rest is whatever follows the last one.
class Input {
public:
    explicit Input(Span bytes) : bytes_(bytes) {}

    Span part()
    {
        std::size_t n = 0;
        for (int i = 0; i < 3 && at_ < bytes_.size(); ++i)
            n |= static_cast<std::size_t>(bytes_[at_++]) << (8 * i);
        n = std::min(n, bytes_.size() - at_);
        Span out = bytes_.subspan(at_, n);
        at_ += n;
        return out;
    }
    Span rest() { return bytes_.subspan(at_); }

private:
    Span bytes_;
    std::size_t at_ = 0;
};

// The headless PC with every DAC write checked: a register 0..255, components 0..63.
class Checked : public relay::Relay {
public:
    using Relay::Relay;
    void set_dac(int reg, int red, int green, int blue) override
    {
        if (reg < 0 || reg > 255)
            finding("a DAC register outside 0..255");
        for (int c : {red, green, blue})
            if (c < 0 || c > 63)
                finding("a DAC component outside 0..63");
        Relay::set_dac(reg, red, green, blue);
    }
};

}  // namespace fuzz
