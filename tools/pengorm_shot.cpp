// pengorm-shot DIR OUTPUT.ppm [--demo | --frame N]: the start-up board as the game
// shows it (the picture through its loader and palette, the walls drawn over it).
//   --demo     also draws a snake, two slimes and the coin's frames with the
//              captured sprites, to judge how they read on the floor (a mock-up)
//   --frame N  the Nth frame of a real game on the headless PC, no keys pressed
#include <cstdio>
#include <exception>
#include <string>

#include "game/game.h"
#include "machine/files.h"
#include "machine/headless/headless.h"
#include "tools/board.h"
#include "tools/ppm_writer.h"
#include "tools/picture_sources.h"

namespace {

void draw_demo(picture::Board& board)
{
    unsigned char* vga = board.screen.data();
    // A snake that came up beside the centre room and turned right, head last.
    const int path[][2] = {{12, 18}, {12, 17}, {12, 16}, {12, 15}, {12, 14}, {12, 13}, {12, 12},
                           {12, 11}, {13, 11}, {14, 11}, {15, 11}, {16, 11}, {17, 11}};
    for (auto [c, r] : path)
        ritablock(vga, board.strip.boll, static_cast<i16>(8 * c), static_cast<i16>(8 * r));
    ritablock(vga, board.strip.slem[0], 8 * 25, 8 * 7);
    ritablock(vga, board.strip.slem[1], 8 * 8, 8 * 21);
    ritablock(vga, board.strip.slem[2], 8 * 30, 8 * 13);
    for (int f = 0; f < 3; ++f)
        ritablock(vga, board.strip.peng[f], static_cast<i16>(8 * (22 + 2 * f)), 8 * 11);
}

// The screen and palette at the retrace that ends frame n.
picture::Board game_frame(const std::filesystem::path& dir, long n)
{
    machine::HeadlessPc pc;
    pc.set_logging(false);
    pc.use_directory(dir);
    picture::Board board;
    long frame = 0;
    pc.on_retrace([&](const machine::HeadlessPc& p) {
        if (++frame == n) {
            board.screen.assign(p.screen(), p.screen() + machine::frame_buffer_size);
            board.dac = p.dac();
        }
    });
    game::run(pc);
    if (frame < n)
        throw std::runtime_error("the game ended after " + std::to_string(frame) + " frames");
    return board;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string option = argc >= 4 ? argv[3] : "";
    const bool demo = argc == 4 && option == "--demo";
    const bool frame = argc == 5 && option == "--frame";
    if (argc != 3 && !demo && !frame) {
        std::fprintf(stderr, "usage: pengorm-shot DIR OUTPUT.ppm [--demo | --frame N]\n");
        return 2;
    }
    try {
        const std::filesystem::path dir = argv[1];
        picture::Board board = frame ? game_frame(dir, std::stol(argv[4]))
                                     : picture::start_up_board(picture::read_bytes(dir / machine::picture_file),
                                                               picture::read_bytes(dir / machine::level_file));
        if (demo)
            draw_demo(board);
        picture::Palette shown{};
        for (std::size_t i = 0; i < shown.size(); ++i)
            shown[i] = {machine::dac_to_8bit(board.dac[i].r), machine::dac_to_8bit(board.dac[i].g),
                        machine::dac_to_8bit(board.dac[i].b)};
        picture::write_ppm(argv[2], board.screen.data(), shown);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pengorm-shot: %s\n", e.what());
        return 1;
    }
    return 0;
}
