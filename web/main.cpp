// The page's program: the start screen, then one game after another, each on a
// new web PC, with a new seed, until the tab is closed.
#include "game/game.h"
#include "machine/web/web_pc.h"

extern "C" {
// Waits (asynchronously) for a click or a key on the page's start or play-again
// screen; the page's audio runs from then on.
void page_wait_for_player(int again);
}

int main()
{
    for (bool again = false;; again = true) {
        page_wait_for_player(again ? 1 : 0);
        machine::web::WebPc pc({"C:\\>pengorm", "/data"});
        game::run(pc);
    }
}
