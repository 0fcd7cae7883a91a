// The picture loader on any bytes: it ends, writes only the frame buffer (ASan
// guards its 64 KiB) and the 256 DAC registers, and reads no byte the file lacks.
#include <vector>

#include "fuzz/input.h"
#include "graphics/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    machine::HeadlessPc pc;
    pc.set_logging(false);
    pc.add_file("tovkel01.dat", std::vector<unsigned char>(data, data + size));
    fuzz::Checked checked(pc);
    machine::InputStream textfil;
    laddapcx(checked, textfil, "tovkel01.dat");
    if (textfil.position() > size)
        fuzz::finding("the loader took more bytes than the file holds");
    return 0;
}
