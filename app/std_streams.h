// Standard input, output and error, whatever the program was started with.
#pragma once

namespace app {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Called first
// thing in main: a closed one would otherwise be taken by the next descriptor
// opened (the X connection, say), and the score line written into it.
void keep_standard_streams_open();

}  // namespace app
