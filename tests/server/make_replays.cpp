// pengorm-test-replays DATA_DIR OUT_DIR: the replays the Python tests of the
// real server send, written as NAME.pgr (see replays.h).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "replays.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: pengorm-test-replays DATA_DIR OUT_DIR\n", stderr);
        return 2;
    }
    const std::string data = argv[1], out = argv[2];
    auto write = [&](const std::string& name, const replays::Bytes& b) {
        std::ofstream f(out + "/" + name + ".pgr", std::ios::binary);
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        if (!f)
            throw std::runtime_error("cannot write " + name);
    };
    // Games of distinct scores (the greedy player stopped at more turns), and
    // a few more for the loads.
    const replays::Bytes first = replays::game(data, 11, 40);
    write("game_a", first);
    write("game_b", replays::game(data, 12, 120));
    write("game_c", replays::game(data, 13, 400));
    for (std::uint32_t i = 0; i < 24; ++i)
        write("load_" + std::to_string(i), replays::game(data, 100 + i, 10 + 5 * i));
    write("embedded", replays::game(data, 14, 60, true));
    write("other_data_embedded", replays::game_on_other_data(data, out + "/other-data", 15, true));
    write("other_data_named", replays::game_on_other_data(data, out + "/other-data", 15, false));
    std::filesystem::remove_all(out + "/other-data");
    write("score_changed", replays::score_changed(first));
    write("key_moved", replays::key_moved(first));
    write("truncated", replays::truncated(first));
    write("other_version", replays::other_version(first));
    write("unfinished", replays::unfinished(first));
    write("other_data", replays::other_data(first));
    return 0;
}
