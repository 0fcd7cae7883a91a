// The data lookup: which directories, in which order, and what is refused there;
// the player's own directories.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/data_dir.h"
#include "app/user_dirs.h"

namespace fs = std::filesystem;

namespace {

// Gives each test an empty directory of its own for the trees it builds, named by the process id
// so that programs running at once do not meet, and removes it afterwards.
class DataDir : public testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("pengorm-data-dir-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    // Writes a file below root_, making the folders on its way, and returns its full path.
    fs::path put(const fs::path& relative, const std::string& bytes = "data")
    {
        fs::create_directories((root_ / relative).parent_path());
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the path is returned.
        std::ofstream(root_ / relative, std::ios::binary) << bytes;
        return root_ / relative;
    }
    fs::path root_;
};

// --- the order ---

TEST_F(DataDir, TheBuildTreesExecutableAlsoLooksInTheBuildTreesData)
{
    const fs::path build = root_ / "build";
    fs::create_directories(build);
    // The first part is the build tree, the second the way from the executable's folder to the
    // installed data: build/../share/pengorm comes out as share/pengorm under root_.
    const app::Layout layout{build, "../share/pengorm"};
    // The current directory comes first, then the executable's folder, the build tree's data, and
    // last the installed place.
    EXPECT_EQ(app::data_dir_candidates("/home/player", build / "pengorm", layout),
              (std::vector<fs::path>{"/home/player", build, build / "data", root_ / "share/pengorm"}));
}

TEST_F(DataDir, AnInstalledExecutableLooksBesideItselfAndNeverInTheBuildTree)
{
    const fs::path build = root_ / "build";
    fs::create_directories(build);
    fs::create_directories(root_ / "usr/games");
    const app::Layout layout{build, "../share/pengorm"};
    // The layout still names the build tree, but the executable is not in it, so build/data must
    // not appear.
    for (const char* bin : {"usr/games", "usr/bin", "opt/pengorm/bin", "home/player/.local/bin"}) {
        SCOPED_TRACE(bin);
        // lexically_normal works on the text alone, so the folders need not exist; only usr/games
        // was made. For usr/bin the last candidate becomes usr/share/pengorm.
        const fs::path prefix = root_ / bin / "..";
        EXPECT_EQ(app::data_dir_candidates("/tmp", root_ / bin / "pengorm", layout),
                  (std::vector<fs::path>{"/tmp", root_ / bin, prefix.lexically_normal() / "share/pengorm"}));
    }
}

// Started in its own folder (the zip's double-click, ./pengorm in the build tree):
// each folder looked in once, and named once when nothing is there.
TEST_F(DataDir, EachFolderIsListedOnce)
{
    const fs::path build = root_ / "build";
    fs::create_directories(build);
    struct Case {
        const char* name;
        fs::path cwd, exe;
        app::Layout layout;
        std::vector<fs::path> dirs;
    };
    // Empty layout parts add no candidate. When two spellings mean one folder the first is kept as
    // written, which is why "build/.." is expected back unresolved. An installed place of "." is
    // the executable's own folder and is not listed again.
    const Case cases[] = {
        {"beside the exe", root_, root_ / "pengorm", {"", ""}, {root_}},
        {"the same by another spelling", root_ / "build/..", root_ / "pengorm", {"", ""}, {root_ / "build/.."}},
        {"the build tree's", build, build / "pengorm", {build, ""}, {build, build / "data"}},
        {"installed beside itself", root_, root_ / "pengorm", {"", "."}, {root_}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::data_dir_candidates(c.cwd, c.exe, c.layout), c.dirs);
    }
    // The current directory and the executable's folder are the same here, so the whole message is
    // compared to see that the folder is named once.
    const app::DataDir none = app::find_data_dir(app::data_dir_candidates(root_, root_ / "pengorm", {"", ""}));
    EXPECT_EQ(none.error, "cannot find tovkel01.dat and tovkel02.dat; looked in " + root_.string());
}

TEST_F(DataDir, NoCurrentDirectoryLeavesTheOthers)
{
    // An empty current directory must not turn into an empty candidate. The ".." is resolved as
    // well: /usr/games/../share/pengorm is given as /usr/share/pengorm.
    EXPECT_EQ(app::data_dir_candidates("", "/usr/games/pengorm", {"", "../share/pengorm"}),
              (std::vector<fs::path>{"/usr/games", "/usr/share/pengorm"}));
}

// One of the two files is enough to settle on a directory; the search does not go on to a complete
// one further down. Otherwise a half-copied set of data would be passed over in silence.
TEST_F(DataDir, TheFirstDirectoryHoldingEitherFileIsTheOne)
{
    put("a/tovkel02.dat");  // the first, though its picture is missing
    put("b/tovkel01.dat");
    put("b/tovkel02.dat");
    // "empty" was never made, and a directory that does not exist is simply passed over.
    app::DataDir d = app::find_data_dir({root_ / "empty", root_ / "a", root_ / "b"});
    // On an error dir stays empty, and the message names the file missing from the directory
    // settled on.
    EXPECT_TRUE(d.dir.empty());
    EXPECT_NE(d.error.find("tovkel01.dat in " + (root_ / "a").string() + ": no such file"), std::string::npos)
        << d.error;

    // Now a holds neither file, so the search goes past it to b.
    fs::remove(root_ / "a/tovkel02.dat");
    d = app::find_data_dir({root_ / "empty", root_ / "a", root_ / "b"});
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.dir, root_ / "b");
}

// A check that follows links would take a broken one for a missing file. The data would then seem
// incomplete for no visible reason, so the message has to give the link's target.
TEST_F(DataDir, ADanglingSymlinkCountsAsThereAndIsNamed)
{
    put("b/tovkel01.dat");
    put("b/tovkel02.dat");
    put("a/tovkel01.dat");
    // A link may be made to a target that does not exist.
    fs::create_symlink(root_ / "gone.dat", root_ / "a/tovkel02.dat");
    app::DataDir d = app::find_data_dir({root_ / "a", root_ / "b"});
    EXPECT_NE(d.error.find("tovkel02.dat in " + (root_ / "a").string()), std::string::npos) << d.error;
    EXPECT_NE(d.error.find("symbolic link to " + (root_ / "gone.dat").string()), std::string::npos) << d.error;
}

// --- what is refused ---

struct Kind {
    const char* name;
    // A function and not a path, because the parameters are made before a test has its directory.
    // It runs in the test's body, once SetUp has made root.
    std::function<fs::path(const fs::path& root)> make;
    const char* refusal;  // nullptr: accepted
};

// googletest finds this by its name and argument types, and prints a case by its name instead of
// its raw bytes.
void PrintTo(const Kind& k, std::ostream* out) { *out << k.name; }

fs::path write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// It is bind that creates the socket's entry in the file system. The entry outlives the
// descriptor, so closing at once still leaves a socket for the test to find.
fs::path make_socket(const fs::path& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte less than the room there is: the address was zeroed, so the last byte remains as
    // the end of the string.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    return path;
}

// The directory comes from DataDir and the kind of file from the parameter, so each kind is a test
// of its own in a fresh directory.
class Refusal : public DataDir, public testing::WithParamInterface<Kind> {};

TEST_P(Refusal, SaysWhatTheFileIs)
{
    const fs::path file = GetParam().make(root_);
    const auto why = app::cannot_read(file);  // a FIFO or /dev/zero would hang here if it were opened or read
    // A null refusal means that the file must be accepted. The return also keeps the null pointer
    // away from find below.
    if (!GetParam().refusal) {
        EXPECT_FALSE(why) << *why;
        return;
    }
    // An assertion that stops the test, since the lines after it read the text inside why.
    ASSERT_TRUE(why);
    EXPECT_NE(why->find(GetParam().refusal), std::string::npos) << *why;
}

INSTANTIATE_TEST_SUITE_P(
    Files, Refusal,
    testing::Values(Kind{"regular", [](const fs::path& r) { return write(r / "f", "10\r\n"); }, nullptr},
                    Kind{"empty_regular", [](const fs::path& r) { return write(r / "f", ""); }, nullptr},
                    Kind{"symlink_to_a_regular_file",
                         [](const fs::path& r) {
                             // The link is judged by what it leads to, so this one is accepted
                             // while the one to /dev/zero further down is refused.
                             fs::create_symlink(write(r / "real", "x"), r / "f");
                             return r / "f";
                         },
                         nullptr},
                    Kind{"missing", [](const fs::path& r) { return r / "f"; }, "no such file"},
                    Kind{"directory",
                         [](const fs::path& r) {
                             fs::create_directory(r / "f");
                             return r / "f";
                         },
                         "it is a directory, not a regular file"},
                    Kind{"fifo",
                         [](const fs::path& r) {
                             ::mkfifo((r / "f").c_str(), 0600);
                             return r / "f";
                         },
                         "it is a FIFO, not a regular file"},
                    Kind{"socket", [](const fs::path& r) { return make_socket(r / "f"); },
                         "it is a socket, not a regular file"},
                    Kind{"symlink_to_dev_zero",
                         [](const fs::path& r) {
                             fs::create_symlink("/dev/zero", r / "f");
                             return r / "f";
                         },
                         "it is a character device, not a regular file"}),
    [](const testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

TEST_F(DataDir, AnUnreadableFileGivesTheSystemsReason)
{
    // The file exists and is regular, so only opening it can show that it may not be read.
    const fs::path f = put("f");
    fs::permissions(f, fs::perms::none);
    // Root reads every file: ask as nobody (65534) then, in a child of its own.
    const pid_t pid = ::fork();
    // The child answers by its exit status, because a failed expectation there would not reach the
    // parent's results. _exit also skips the destructors, which leaves the test's directory to the
    // parent.
    if (pid == 0) {
        // The group goes first: once the user is no longer root, changing the group would be
        // refused.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        const auto why = app::cannot_read(f);
        ::_exit(why && *why == std::strerror(EACCES) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The exit status has a meaning only if the child ended by itself and not by a signal.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not become nobody; 1: not refused as unreadable";
}

}  // namespace

// The player's directories on POSIX, from the environment alone: each XDG
// variable when it is absolute, else its default under HOME; nothing without
// either; the pictures from user-dirs.dirs, else ~/Pictures.
TEST(UserDirs, FollowTheXdgVariablesElseHome)
{
    struct Case {
        const char* name;
        const char *home, *config, *data;
        const char* user_dirs;  // written into the config directory; nullptr: none
        // An empty optional means that no place can be worked out, as without HOME and the XDG
        // variable.
        std::optional<fs::path> settings, scores, pictures;
    };
    const fs::path h = fs::temp_directory_path() / ("pengorm-user-dirs-" + std::to_string(::getpid()));
    const std::string home = h.string(), config = (h / "c").string(), data = (h / "d").string();
    // The comment line is 10,002 characters long, to show that a long line neither stops the
    // reading nor spills into the next. The last setting ends without a newline and still has to
    // win.
    const std::string long_user_dirs =
        "# " + std::string(10'000, 'x') + "\nXDG_PICTURES_DIR=\"/srv/old\"\nXDG_PICTURES_DIR=\"/srv/last\"";
    // Cases with a user-dirs.dirs set XDG_CONFIG_HOME to h/c, since that is where the loop writes
    // it. Of several usable lines the last counts. Empty, relative, indented and unclosed values
    // are ignored, which leaves Pictures under HOME. The pointers are into the strings above,
    // which must live as long as the cases.
    const Case cases[] = {
        {"home alone", home.c_str(), nullptr, nullptr, nullptr,
         h / ".config/pengorm/pengorm.conf", h / ".local/share/pengorm", h / "Pictures"},
        {"xdg variables", home.c_str(), config.c_str(), data.c_str(), nullptr,
         h / "c/pengorm/pengorm.conf", h / "d/pengorm", h / "Pictures"},
        {"relative ones ignored", home.c_str(), "c", "d", nullptr,
         h / ".config/pengorm/pengorm.conf", h / ".local/share/pengorm", h / "Pictures"},
        {"user-dirs of HOME", home.c_str(), config.c_str(), nullptr,
         "# made by hand\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         h / "c/pengorm/pengorm.conf", h / ".local/share/pengorm", h / "Bilder"},
        {"user-dirs absolute, the last", home.c_str(), config.c_str(), nullptr,
         "XDG_PICTURES_DIR=\"/srv/old\"\nXDG_PICTURES_DIR=\"/srv/shots\"\n",
         h / "c/pengorm/pengorm.conf", h / ".local/share/pengorm", fs::path("/srv/shots")},
        {"user-dirs with a long line, the last without its newline", home.c_str(), config.c_str(), nullptr,
         long_user_dirs.c_str(),
         h / "c/pengorm/pengorm.conf", h / ".local/share/pengorm", fs::path("/srv/last")},
        {"user-dirs naming nothing usable", home.c_str(), config.c_str(), nullptr,
         "XDG_PICTURES_DIR=\"\"\nXDG_PICTURES_DIR=\"Bilder\"\n XDG_PICTURES_DIR=\"/srv/indented\"\n"
         "XDG_PICTURES_DIR=\"/srv/unclosed\n",
         h / "c/pengorm/pengorm.conf", h / ".local/share/pengorm", h / "Pictures"},
        {"xdg without home", nullptr, config.c_str(), data.c_str(), nullptr,
         h / "c/pengorm/pengorm.conf", h / "d/pengorm", std::nullopt},
        {"nothing", nullptr, nullptr, nullptr, nullptr, std::nullopt, std::nullopt, std::nullopt},
    };
    // The values are copied into strings, because setenv and unsetenv may make the pointer from
    // getenv invalid. An empty optional records that the variable was not set, which is not the
    // same as set to nothing.
    std::vector<std::pair<std::string, std::optional<std::string>>> kept;
    for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        const char* old = std::getenv(v);
        kept.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
    }
    // A null value removes the variable, so a case can tell unset from empty.
    auto set = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Started afresh each time, or a user-dirs.dirs from the case before would still be read.
        fs::remove_all(h);
        fs::create_directories(h / "c");
        if (c.user_dirs)
            std::ofstream(h / "c" / "user-dirs.dirs") << c.user_dirs;
        set("HOME", c.home);
        set("XDG_CONFIG_HOME", c.config);
        set("XDG_DATA_HOME", c.data);
        EXPECT_EQ(app::settings_file(), c.settings);
        EXPECT_EQ(app::scores_dir(), c.scores);
        EXPECT_EQ(app::pictures_dir(), c.pictures);
    }
    // The environment belongs to the whole process, so later tests would see the last case's
    // values. The checks above do not stop the test when they fail, so this is reached after a
    // failure too.
    for (const auto& [v, old] : kept)
        set(v.c_str(), old ? old->c_str() : nullptr);
    fs::remove_all(h);
}
