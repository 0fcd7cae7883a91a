// VGA input status register 1 (port 3DAh): the retrace bit the game paces itself on.
#pragma once

namespace machine {

inline constexpr int input_status_port = 0x3DA;
inline constexpr unsigned char retrace_bit = 0x08;  // 1 during vertical retrace

class RetracePort {
public:
    // Called by waitretrace, again and again, until it has seen the retrace begin.
    virtual unsigned char read_input_status() = 0;

protected:
    ~RetracePort() = default;
};

}  // namespace machine
