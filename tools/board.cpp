/*
 * Runs the game's own loading and drawing steps on an in-memory PC and copies out the resulting
 * frame buffer, palette and sprites. The sprites are captured from the loaded picture first,
 * because the wall drawing needs one of them.
 */
#include "tools/board.h"

#include "game/level.h"
#include "graphics/pcx.h"
#include "machine/files.h"
#include "machine/headless/headless.h"

namespace picture {

Board start_up_board(std::span<const std::uint8_t> picture_bytes, std::span<const std::uint8_t> level_bytes)
{
    machine::HeadlessPc pc;
    pc.set_logging(false);
    pc.add_file(machine::picture_file, {picture_bytes.begin(), picture_bytes.end()});
    pc.add_file(machine::level_file, {level_bytes.begin(), level_bytes.end()});

    Board board;
    machine::InputStream textfil, banfil;
    laddapcx(pc, textfil, machine::picture_file);
    for (int k = 0; k < 8; ++k)
        hamtablock(pc.screen(), k, board.strip);
    ritabana(pc, banfil, board.strip.block, pc.frame_buffer());
    // Copied out, since pc and its screen end with this function.
    board.screen.assign(pc.screen(), pc.screen() + machine::frame_buffer_size);
    board.dac = pc.dac();
    return board;
}

}  // namespace picture
