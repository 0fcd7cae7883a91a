// The BIOS's mode-set palettes, built from their regular structure.
#include "machine/common/palette.h"

namespace machine {
namespace {

// Each component takes its strong bit (2, 1, 0 for red, green, blue) as 42 and its weak bit (5, 4,
// 3) as 21, so the sums are 0, 21, 42 or 63. Colour 20 has bits 4 and 2 set and gives 42, 21, 0,
// the brown that text attribute 6 maps to.
Rgb ega(int i)
{
    auto level = [&](int hi, int lo) { return static_cast<std::uint8_t>(((i >> hi) & 1) * 42 + ((i >> lo) & 1) * 21); };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

Dac make_graphics()
{
    Dac dac{};
    static constexpr std::uint8_t cga[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                                {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                                {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                                {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i)
        dac[static_cast<std::size_t>(i)] = {cga[i][0], cga[i][1], cga[i][2]};
    static constexpr std::uint8_t grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i)
        dac[static_cast<std::size_t>(16 + i)] = {grey[i], grey[i], grey[i]};

    // Each ring walks the hue circle in 24 steps: blue, magenta, red, yellow, green, cyan.
    static constexpr std::uint8_t hue[24][3] = {{0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3},
                                                {4, 0, 2}, {4, 0, 1}, {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0},
                                                {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0}, {0, 4, 0}, {0, 4, 1},
                                                {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
    // One row per ring, darkest level first. Rows go in threes with peaks 63, 28 and 16; within
    // each three the lowest level rises, which makes the hues paler.
    static constexpr std::uint8_t levels[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                                  {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                                  {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    // The hue table holds indices into a ring's five levels, not DAC values. The rings fill
    // registers 32 to 247: ring 1 at step 1 is register 57, and its indices 1, 0, 4 pick 39, 31,
    // 63.
    for (int ring = 0; ring < 9; ++ring)
        for (int k = 0; k < 24; ++k)
            dac[static_cast<std::size_t>(32 + ring * 24 + k)] = {levels[ring][hue[k][0]], levels[ring][hue[k][1]],
                                                                 levels[ring][hue[k][2]]};
    return dac;  // 248..255 stay black
}

Dac make_text()
{
    Dac dac{};
    for (int i = 0; i < 256; ++i)
        dac[static_cast<std::size_t>(i)] = ega(i & 63);
    return dac;
}

}  // namespace

const Dac& default_graphics_dac()
{
    // Built on the first call and shared from then on; the reference stays valid, and a mode set
    // copies the table before the game changes registers.
    static const Dac dac = make_graphics();
    return dac;
}

const Dac& default_text_dac()
{
    static const Dac dac = make_text();
    return dac;
}

}  // namespace machine
