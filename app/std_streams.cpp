#include "app/std_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace app {

void keep_standard_streams_open()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open takes the lowest free descriptor: this one, as those below it are open by now.
        ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    }
}

}  // namespace app
