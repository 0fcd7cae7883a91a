// A standard stream the program was started without is opened on NUL, as on /dev/null elsewhere.
#include <fcntl.h>
#include <io.h>

#include "app/std_streams.h"

namespace app {

void keep_standard_streams_open()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::_get_osfhandle(fd) != -1)
            continue;
        const int nul = ::_open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (nul >= 0 && nul != fd) {
            ::_dup2(nul, fd);
            ::_close(nul);
        }
    }
}

}  // namespace app
