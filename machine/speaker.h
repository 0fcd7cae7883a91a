// The PC speaker behind timer channel 2.
#pragma once

namespace machine {

inline constexpr long pit_clock_hz = 1193181;

class Speaker {
public:
    // Called by the eat reaction, the frame's click and the jingle. A tone at
    // 1,193,181 / (1,193,181 / hz) Hz until nosound; f <= 18 would not fit the
    // 16-bit divisor and does nothing, as on the PC.
    void sound(int hz)
    {
        if (hz > 18)
            speaker_on(static_cast<unsigned>(pit_clock_hz / hz));
    }

    // Called after the click and after each jingle note.
    void nosound() { speaker_off(); }

protected:
    ~Speaker() = default;
    // The backends' half: timer 2 loaded with divisor (19..65535) and gated on, or off.
    virtual void speaker_on(unsigned divisor) = 0;
    virtual void speaker_off() = 0;
};

}  // namespace machine
