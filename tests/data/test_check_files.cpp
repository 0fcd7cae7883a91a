// The checker's reading of the files themselves: only regular files are read,
// through a small buffer and no further than any picture or level can need.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tools/check.h"

namespace {

namespace fs = std::filesystem;

// Gives a case a good pair to start from, so the one file it swaps is the sole cause of a problem.
// The directory must not hold these names yet: copy_file throws when its target exists.
void copy_shipped(const fs::path& dir)
{
    fs::copy_file(fs::path(PENGORM_DATA_DIR) / "tovkel01.dat", dir / "tovkel01.dat");
    fs::copy_file(fs::path(PENGORM_DATA_DIR) / "tovkel02.dat", dir / "tovkel02.dat");
}

TEST(CheckFiles, AFileThatIsNoFileOrTooLongIsOneProblemThatNamesIt)
{
    struct Case {
        const char* name;
        const char* file;
        // Called with a path where nothing exists, since the loop has just removed the shipped
        // copy. It must create what the checker is to find there.
        std::function<void(const fs::path&)> make;
        check::Fault fault;
        const char* says;
    } cases[] = {
        {"a symlink to /dev/zero", "tovkel01.dat", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         check::Fault::missing_file, "is a character device, not a regular file"},
        {"a FIFO", "tovkel02.dat", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         check::Fault::missing_file, "is a FIFO, not a regular file"},
        {"a directory", "tovkel01.dat", [](const fs::path& p) { fs::create_directory(p); }, check::Fault::missing_file,
         "is a directory, not a regular file"},
        {"a dangling symlink", "tovkel02.dat", [](const fs::path& p) { fs::create_symlink(p.string() + ".gone", p); },
         check::Fault::missing_file, "cannot be read"},
        {"a 1 GiB sparse picture", "tovkel01.dat",
         [](const fs::path& p) {
             // Real contents followed by a hole of zeros up to 1 GiB, which takes hardly any disk
             // space. The limit in the message is the worst case for a picture: 128 header bytes,
             // 64000 pixels at two bytes each and 769 for marker and palette, 128897 together.
             fs::copy_file(fs::path(PENGORM_DATA_DIR) / "tovkel01.dat", p), fs::resize_file(p, 1 << 30);
         },
         check::Fault::picture_layout, "holds more than 128897 bytes"},
        {"a 1 GiB sparse level", "tovkel02.dat",
         [](const fs::path& p) {
             // The start is a good level, so length is the one thing wrong. The 1050 in the
             // message is 25 lines of 40 characters and two line-end bytes.
             fs::copy_file(fs::path(PENGORM_DATA_DIR) / "tovkel02.dat", p), fs::resize_file(p, 1 << 30);
         },
         check::Fault::level_line, "holds more than 65536 bytes, where the game reads 1050"},
    };
    for (const auto& c : cases) {
        const fs::path dir = fs::temp_directory_path() / ("pengorm-check-files-" + std::to_string(::getpid()));
        // Clears what an earlier pass may have left: a failing ASSERT below returns before the
        // removal at the end of the loop.
        fs::remove_all(dir);
        fs::create_directories(dir);
        copy_shipped(dir);
        fs::remove(dir / c.file);
        c.make(dir / c.file);

        const auto problems = check::check_directory(dir);
        // Exactly one, so a refused file must not lead to further complaints about walls or
        // centres. It also guards the reads of problems[0].
        ASSERT_EQ(problems.size(), 1u) << c.name;
        EXPECT_EQ(problems[0].fault, c.fault) << c.name;
        // rfind with position 0 can match only at the start, so the message has to begin with the
        // full path of the file.
        EXPECT_EQ(problems[0].text.rfind((dir / c.file).string(), 0), 0u) << problems[0].text;
        EXPECT_NE(problems[0].text.find(c.says), std::string::npos) << problems[0].text;
        fs::remove_all(dir);
    }
}

TEST(CheckFiles, TheOtherFilesOwnProblemsStandBesideIt)
{
    const fs::path dir = fs::temp_directory_path() / ("pengorm-check-other-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_directory(dir / "tovkel01.dat");
    // The unnamed stream closes at the end of the statement, so the level is on disk before the
    // check. Its one line has 4 characters instead of 40, which gives the level a problem of its
    // own.
    std::ofstream(dir / "tovkel02.dat", std::ios::binary) << "0000\r\n";
    const auto problems = check::check_directory(dir);
    ASSERT_GE(problems.size(), 2u);
    // The order is part of what is tested: the picture's problem comes first, then those of the
    // level.
    EXPECT_EQ(problems[0].fault, check::Fault::missing_file);
    EXPECT_NE(problems[0].text.find("is a directory"), std::string::npos) << problems[0].text;
    EXPECT_EQ(problems[1].fault, check::Fault::level_line);
    fs::remove_all(dir);
}

}  // namespace
