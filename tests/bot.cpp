#include "bot.h"

#include <cstdlib>

#include "graphics/cells.h"

namespace bot {

namespace {

constexpr int dx[5] = {0, 0, 8, 0, -8};
constexpr int dy[5] = {0, -8, 0, 8, 0};

int turn(int rikt, int by) { return (rikt + by + 3) % 4 + 1; }

// Off the board counts as deadly: the bot keeps the head on it.
u8 centre(const machine::HeadlessPc& pc, int x, int y)
{
    if (x < 0 || x > 312 || y < 0 || y > 192)
        return 1;
    return lasfarg(pc.screen(), static_cast<i16>(x), static_cast<i16>(y));
}

bool safe(u8 c) { return ledig(c) || pengfarg(c); }

}  // namespace

void Player::look(const machine::HeadlessPc& pc)
{
    // Where this frame left the head; the key typed now is taken next frame.
    int mx = -1, my = -1, best = 1 << 30;
    for (int y = 8; y < 192; y += 8)
        for (int x = 8; x < 312; x += 8) {
            int d = std::abs(x - x_) + std::abs(y - y_);
            if (pengfarg(centre(pc, x, y)) && d < best)
                best = d, mx = x, my = y;
        }
    int choice = 0, score = 1 << 30;
    for (int by : {0, -1, 1}) {
        int r = turn(rikt_, by);
        int nx = x_ + dx[r], ny = y_ + dy[r];
        if (!safe(centre(pc, nx, ny)))
            continue;
        int d = mx < 0 ? 0 : std::abs(nx - mx) + std::abs(ny - my);
        if (d < score)
            score = d, choice = by;
    }
    if (choice == -1)
        pc_.type_at(pc.virtual_ns(), machine::keys::q);
    if (choice == 1)
        pc_.type_at(pc.virtual_ns(), machine::keys::aring);
    if (choice != 0)
        ++turns_;
    rikt_ = turn(rikt_, choice);
    x_ += dx[rikt_];
    y_ += dy[rikt_];
}

}  // namespace bot
