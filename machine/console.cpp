// The game's printf over the machine's console.
#include "machine/console.h"

#include <cstdarg>
#include <cstdio>

namespace machine {

void printf(Console& console, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0)
        return;
    // vsnprintf returns the full length even when it cuts the text, so the view is capped at what
    // was stored: a 300-character result passes on its first 255.
    console.write_text(std::string_view(text, static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n)
                                                                                        : sizeof text - 1));
}

}  // namespace machine
