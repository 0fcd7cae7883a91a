#include "app/end_wait.h"

namespace app {

void end_wait(machine::Pc& pc)
{
    while (pc.kbhit())
        pc.getch();  // keys typed during the game are not the answer
    for (int waited = 0; waited < 10'000 && !pc.kbhit(); waited += 10)
        pc.delay(10);
}

}  // namespace app
