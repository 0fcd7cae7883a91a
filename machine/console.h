// Console text: what the game prints after it has returned to text mode.
#pragma once

#include <string_view>

namespace machine {

class Console {
public:
    // Called by printf: the text at the cursor, and on standard output.
    virtual void write_text(std::string_view text) = 0;

protected:
    ~Console() = default;
};

// Called by the end sequence for its score line. Formats into a fixed buffer
// (no allocation) and writes the result to the console.
void printf(Console& console, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace machine
