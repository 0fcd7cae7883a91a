// Closed standard streams are reopened on /dev/null, so no later descriptor lands there.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "app/std_streams.h"

namespace {

// In a child, as a launcher would start the program: the given descriptors
// closed. Its exit status says what it found: 0 when all is as it should be.
int run_with_closed(const std::vector<int>& closed)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (int fd : closed)
            ::close(fd);
        app::keep_standard_streams_open();
        struct stat null_device {};
        ::stat("/dev/null", &null_device);
        for (int fd = 0; fd <= 2; ++fd) {
            struct stat st {};
            if (::fstat(fd, &st) != 0)
                ::_exit(10 + fd);  // still closed
            const bool was_closed = std::find(closed.begin(), closed.end(), fd) != closed.end();
            if (was_closed && st.st_rdev != null_device.st_rdev)
                ::_exit(20 + fd);  // open on something else
        }
        const int next = ::open("/dev/null", O_RDONLY);
        ::_exit(next > 2 ? 0 : 30);  // a new descriptor lands above the three
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StandardStreams, EachClosedOneIsOpenedOnDevNull)
{
    for (const std::vector<int>& closed : std::vector<std::vector<int>>{{0}, {1}, {2}, {1, 2}, {0, 1, 2}, {}}) {
        std::string what;
        for (int fd : closed)
            what += std::to_string(fd) + " ";
        EXPECT_EQ(run_with_closed(closed), 0) << "closed: " << what;
    }
}

}  // namespace
