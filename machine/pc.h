// The PC the game runs on: every service it asks of DOS, the BIOS and the
// hardware, gathered behind one interface. graphics/ and game/ see only this.
//
// Who provides what:
//
// | service                 | headless PC (tests, benchmarks)          | SDL PC (the desktop game)                      | web PC (a browser tab)                      |
// |-------------------------|------------------------------------------|------------------------------------------------|---------------------------------------------|
// | set_mode, set_dac       | state kept and logged with virtual time  | window: 320x200 via the DAC, or 80x25 text     | canvas: the same pictures, drawn per frame  |
// | frame_buffer            | 64 KiB array, a test may look each frame | 64 KiB array shown at each retrace             | 64 KiB array shown at each retrace          |
// | read_input_status (3DAh)| VGA timing on the virtual clock          | VGA timing on the real clock, sleeps on polls  | VGA timing on performance.now(), yields     |
// | sound, nosound          | logged with virtual time                 | band-limited speaker model, 48 kHz audio       | the same model, into an AudioWorklet        |
// | delay                   | advances the virtual clock, no sleeping  | sleeps to absolute deadlines                   | yields to the page to absolute deadlines    |
// | kbhit, getch            | keystrokes scripted up front or in time  | PC keyboard by physical key, Nordic CP437      | the same table, by KeyboardEvent.code       |
// | randomize, random       | fixed seed, or values scripted by a test | seeded from the clock                          | seeded from the clock                       |
// | write_text (printf)     | logged                                   | text screen and standard output                | text screen and the browser's console       |
// | open_data_file          | files given in memory or a directory     | the data directory the executable found        | the files beside the page, fetched at start |
#pragma once

#include "machine/clock.h"
#include "machine/console.h"
#include "machine/files.h"
#include "machine/keyboard.h"
#include "machine/random.h"
#include "machine/retrace.h"
#include "machine/speaker.h"
#include "machine/video.h"

namespace machine {

class Pc : public Video,
           public RetracePort,
           public Speaker,
           public Clock,
           public Keyboard,
           public Random,
           public Console,
           public Files {
public:
    Pc() = default;
    Pc(const Pc&) = delete;
    Pc& operator=(const Pc&) = delete;
    virtual ~Pc() = default;
};

}  // namespace machine
