// The BIOS type-ahead buffer the backends feed, and the keystrokes it holds.
#pragma once

#include <array>
#include <cstdint>

namespace machine {

// One keystroke as the BIOS stores it: the character code, or 0 for an
// extended key whose meaning is in the scan code.
struct Keystroke {
    std::uint8_t ascii = 0;
    std::uint8_t scan = 0;
    friend bool operator==(Keystroke, Keystroke) = default;
};

// The BIOS keyboard buffer: 16 words, of which 15 can hold keystrokes; a
// keystroke that finds it full is dropped, as the BIOS beeps and drops it.
// DOS's half-read extended key (the scan code still to come) lives here too.
class KeyboardBuffer {
public:
    static constexpr int capacity = 15;

    // Called by a backend when a key goes down (or repeats). False if dropped.
    bool push(Keystroke key)
    {
        if (count_ == capacity)
            return false;
        slots_[static_cast<std::size_t>((head_ + count_) % capacity)] = key;
        ++count_;
        return true;
    }

    bool waiting() const { return pending_scan_ >= 0 || count_ > 0; }

    // The next code as getch gives it; -1 when nothing waits.
    int take()
    {
        if (pending_scan_ >= 0) {
            int code = pending_scan_;
            pending_scan_ = -1;
            return code;
        }
        if (count_ == 0)
            return -1;
        Keystroke key = slots_[static_cast<std::size_t>(head_)];
        head_ = (head_ + 1) % capacity;
        --count_;
        if (key.ascii == 0) {
            pending_scan_ = key.scan;
            return 0;
        }
        return key.ascii;
    }

    int size() const { return count_; }
    void clear()
    {
        head_ = count_ = 0;
        pending_scan_ = -1;
    }

private:
    std::array<Keystroke, capacity> slots_{};
    int head_ = 0;
    int count_ = 0;
    int pending_scan_ = -1;
};

}  // namespace machine
