// The SDL PC's own parts that need no display: SDL's modifier state, and the
// data file lookup.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/data_dir.h"
#include "machine/sdl/sdl_keys.h"

namespace sdl = machine::sdl;

namespace {

TEST(KeyModifiers, RightAltIsAltGrAndLeftAltIsAlt)
{
    EXPECT_TRUE(sdl::modifiers_from(KMOD_RALT).altgr);
    EXPECT_FALSE(sdl::modifiers_from(KMOD_RALT).alt);
    EXPECT_TRUE(sdl::modifiers_from(KMOD_LALT).alt);
    EXPECT_TRUE(sdl::modifiers_from(KMOD_CAPS).caps_lock);
}

// --- the data file lookup ---

class DataLookup : public testing::Test {
protected:
    void SetUp() override
    {
        root_ = std::filesystem::temp_directory_path() / ("snake-lookup-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        for (const char* d : {"a", "b", "c"})
            std::filesystem::create_directories(root_ / d);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    void put(const char* dir, const char* name) { std::ofstream(root_ / dir / name) << "data"; }
    std::vector<std::filesystem::path> dirs() { return {root_ / "a", root_ / "b", root_ / "c"}; }
    std::filesystem::path root_;
};

TEST_F(DataLookup, TakesTheFirstDirectoryThatHoldsEitherFile)
{
    put("b", "tovkel01.dat");
    put("b", "tovkel02.dat");
    put("c", "tovkel01.dat");
    put("c", "tovkel02.dat");
    app::DataDir d = app::find_data_dir(dirs());
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.dir, root_ / "b");
}

TEST_F(DataLookup, AMissingOrUnreadableFileIsNamedWithItsDirectory)
{
    put("a", "tovkel02.dat");
    put("b", "tovkel01.dat");
    put("b", "tovkel02.dat");
    app::DataDir d = app::find_data_dir(dirs());
    EXPECT_TRUE(d.dir.empty());
    EXPECT_NE(d.error.find("tovkel01.dat"), std::string::npos) << d.error;
    EXPECT_NE(d.error.find((root_ / "a").string()), std::string::npos) << d.error;

    std::filesystem::create_directory(root_ / "c" / "tovkel02.dat");  // there, but not a file
    put("c", "tovkel01.dat");
    app::DataDir e = app::find_data_dir({root_ / "c"});
    EXPECT_NE(e.error.find("tovkel02.dat in " + (root_ / "c").string()), std::string::npos) << e.error;
}

TEST_F(DataLookup, NowhereListsEveryDirectoryLookedIn)
{
    app::DataDir d = app::find_data_dir(dirs());
    for (const char* dir : {"a", "b", "c"})
        EXPECT_NE(d.error.find((root_ / dir).string()), std::string::npos) << d.error;
}

}  // namespace
