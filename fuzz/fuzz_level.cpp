// The level reader on any bytes: it ends, writes only the frame buffer, and
// walls exactly the cells whose byte 42 r + c is "1" (none past the file's end).
#include <vector>

#include "fuzz/input.h"
#include "game/level.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    machine::HeadlessPc pc;
    pc.set_logging(false);
    pc.add_file("tovkel02.dat", std::vector<unsigned char>(data, data + size));
    sprite block;
    for (auto& column : block)
        for (auto& p : column)
            p = 1;
    unsigned char* vga = pc.frame_buffer();
    machine::InputStream banfil;
    ritabana(pc, banfil, block, vga);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 40; ++c) {
            const std::size_t at = static_cast<std::size_t>(42 * r + c);
            const bool wall = at < size && data[at] == '1';
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i)
                    if (vga[(r * 8 + j) * 320 + c * 8 + i] != (wall ? 1 : 0))
                        fuzz::finding("a cell walled, or not, against its byte");
        }
    return 0;
}
