// The cell operations. The common case is a cell well inside the buffer; only
// cells near its end need the byte-by-byte wrap.
#include "graphics/cells.h"

#include <cstring>

namespace {
constexpr int last_pixel = 7 * 320 + 7;
}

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
    if (offs <= 65535 - last_pixel) {
        for (int j = 0; j < 8; j++) {
            unsigned char* rad = vga + offs + j * 320;
            for (int i = 0; i < 8; i++)
                rad[i] = s[i][j];
        }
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
