/*
 * Runs the game's own picture loader, sprite capture and level step on a headless machine fed from
 * memory, then copies out its frame buffer and palette.
 */
#include "tools/board.h"

#include "game/level.h"
#include "graphics/pcx.h"
#include "machine/headless/headless.h"

namespace picture {

Board start_up_board(std::span<const std::uint8_t> picture_file, std::span<const std::uint8_t> level_file)
{
    machine::HeadlessPc pc;
    pc.set_logging(false);
    pc.add_file("tovkel01.dat", {picture_file.begin(), picture_file.end()});
    pc.add_file("tovkel02.dat", {level_file.begin(), level_file.end()});

    Board board;
    machine::InputStream textfil, banfil;
    laddapcx(pc, textfil, "tovkel01.dat");
    // Captured before ritabana runs, because that call is handed the block sprite.
    for (int k = 0; k < 8; ++k)
        hamtablock(pc.screen(), k, board.strip);
    ritabana(pc, banfil, board.strip.block, pc.frame_buffer());
    board.screen.assign(pc.screen(), pc.screen() + machine::frame_buffer_size);
    board.dac = pc.dac();
    return board;
}

}  // namespace picture
