// The data checker's library on any picture and level: it ends, and every
// problem it finds is named and explained.
#include "fuzz/input.h"
#include "tools/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in({data, size});
    const fuzz::Span picture = in.part();
    const fuzz::Span level = in.rest();
    for (const auto& p : check::check_data(picture, level))
        if (p.text.empty() || check::name(p.fault) == "?")
            fuzz::finding("a problem without a name or a text");
    return 0;
}
