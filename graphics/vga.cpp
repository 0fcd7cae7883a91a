// Register 7 fades and the retrace wait, straight on the VGA.
#include "graphics/vga.h"

#include "graphics/types.h"

void fadeoutdos(machine::Pc& pc)
{
    for (std::int8_t q = 63; q >= 0; q--) {  // 63 first: the grey text flashes white, then darkens
        pc.set_dac(7, q, q, q);
        pc.delay(10);
    }
}

void fadeindos(machine::Pc& pc)
{
    for (std::int8_t q = 0; q < 64; q++) {
        std::int8_t q2 = static_cast<std::int8_t>(q / 2);
        pc.set_dac(7, q, q2, 0);
        pc.delay(5);
    }
}

void waitretrace(machine::Pc& pc)
{
    while (pc.read_input_status() & machine::retrace_bit) {
    }
    while (!(pc.read_input_status() & machine::retrace_bit)) {
    }
}
