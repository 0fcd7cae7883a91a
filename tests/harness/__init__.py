"""What the Python tests (tests/real, tests/env, tests/web, tests/package) and
the benchmarks share, one module a concern: crafted data files (boards), the
game as a process (process), its window on an X server (screen), an X server
of the test's own (display), recorded audio and the speaker's checks (audio),
and case tables that make each row a ctest entry (cases). Every wait is for
something to be seen: a window, a colour in it, a line in the game's frame
log, the process's end; never a fixed sleep. Each test module is a unittest
module; tests/CMakeLists.txt puts this package on PYTHONPATH and makes each
case a ctest entry. Every public name of the modules is one of this
package's too (harness.Game, from harness import long_board)."""
from harness.boards import *  # noqa: F401,F403
from harness.process import *  # noqa: F401,F403
from harness.screen import *  # noqa: F401,F403
from harness.display import *  # noqa: F401,F403
from harness.audio import *  # noqa: F401,F403
from harness.cases import *  # noqa: F401,F403
