// The text colour fades around the game, and the wait for the vertical retrace.
#pragma once

#include "machine/pc.h"

// Called first thing: register 7 from (63, 63, 63) down to black, 10 ms a step.
void fadeoutdos(machine::Pc& pc);

// Called last thing: register 7 from black up to orange (63, 31, 0), 5 ms a step.
void fadeindos(machine::Pc& pc);

// Called once a frame: returns at the beginning of the next vertical retrace.
void waitretrace(machine::Pc& pc);
