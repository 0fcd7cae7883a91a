// The cell operations. The common case is a cell well inside the buffer; only
// cells near its end need the byte-by-byte wrap.
#include "graphics/cells.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr int last_pixel = 7 * 320 + 7;

// The sprite tables are [column][row]; the screen is rows. Turning the 8x8 block
// on 64-bit words (swap the off-diagonal 4x4, 2x2 and 1x1 blocks) costs a
// fraction of the 64 single-byte moves.
inline void byt(std::uint64_t& a, std::uint64_t& b, int skift, std::uint64_t mask)
{
    std::uint64_t t = ((a >> skift) ^ b) & mask;
    a ^= t << skift;
    b ^= t;
}

void rader(const sprite& s, std::uint64_t r[8])
{
    constexpr std::uint64_t m32 = 0x00000000FFFFFFFFull, m16 = 0x0000FFFF0000FFFFull, m8 = 0x00FF00FF00FF00FFull;
    std::memcpy(r, s, 64);
    byt(r[0], r[4], 32, m32), byt(r[1], r[5], 32, m32), byt(r[2], r[6], 32, m32), byt(r[3], r[7], 32, m32);
    byt(r[0], r[2], 16, m16), byt(r[1], r[3], 16, m16), byt(r[4], r[6], 16, m16), byt(r[5], r[7], 16, m16);
    byt(r[0], r[1], 8, m8), byt(r[2], r[3], 8, m8), byt(r[4], r[5], 8, m8), byt(r[6], r[7], 8, m8);
}

}  // namespace

void hamtablock(const unsigned char* vga, int k, sprites& s)
{
    sprite* mal = k == 0 ? &s.block : k == 1 ? &s.boll : k <= 4 ? &s.slem[k - 2] : &s.peng[k - 5];
    for (int i = 0; i < 8; i++)
        for (int j = 0; j < 8; j++)
            (*mal)[i][j] = vga[j * 320 + 8 * k + i];
}

void ritablock(unsigned char* vga, const sprite& s, i16 x, i16 y)
{
    u16 offs = static_cast<u16>(y * 320 + x);
    if (std::endian::native == std::endian::little && offs <= 65535 - last_pixel) {
        std::uint64_t rad[8];
        rader(s, rad);
        for (int j = 0; j < 8; j++)
            std::memcpy(vga + offs + j * 320, &rad[j], 8);
        return;
    }
    for (int j = 0; j < 8; j++)
        for (int i = 0; i < 8; i++)
            vga[static_cast<u16>(offs + j * 320 + i)] = s[i][j];
}

void suddablock(unsigned char* vga, i16 x, i16 y)
{
    u16 offs = static_cast<u16>(y * 320 + x);
    if (offs <= 65535 - last_pixel) {
        for (int j = 0; j < 8; j++)
            std::memset(vga + offs + j * 320, 0, 8);
        return;
    }
    for (int j = 0; j < 8; j++)
        for (int i = 0; i < 8; i++)
            vga[static_cast<u16>(offs + j * 320 + i)] = 0;
}
