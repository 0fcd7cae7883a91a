// The SDL PC's own parts that need no display: SDL's modifier state, a gamepad's
// buttons as keys, the display thread's wait, the data file lookup, and a
// start that fails for want of a display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "app/data_dir.h"
#include "machine/common/key_names.h"
#include "machine/common/keymap.h"
#include "machine/common/player_keys.h"
#include "machine/sdl/event_wait.h"
#include "machine/sdl/gamepads.h"
#include "machine/sdl/sdl_keys.h"
#include "machine/sdl/sdl_pc.h"

namespace sdl = machine::sdl;

namespace {

TEST(KeyModifiers, RightAltIsAltGrAndLeftAltIsAlt)
{
    EXPECT_TRUE(sdl::modifiers_from(KMOD_RALT).altgr);
    EXPECT_FALSE(sdl::modifiers_from(KMOD_RALT).alt);
    EXPECT_TRUE(sdl::modifiers_from(KMOD_LALT).alt);
    EXPECT_TRUE(sdl::modifiers_from(KMOD_CAPS).caps_lock);
}

// Each button that plays gives the key a player would press; the rest give none.
// The settings' key names are SDL's own, for every key the PC keyboard has that
// SDL names: a key the desktop's player finds named so in SDL's list is found.
TEST(KeyNames, AreSdlsScancodeNamesForEveryKeyThePcKeyboardHas)
{
    int named = 0;
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
        const auto key = static_cast<machine::KeyUsage>(code);
        const bool pc_key = machine::pc_keystroke(key, {}).has_value() || machine::modifier_or_lock(key);
        const std::string sdl = SDL_GetScancodeName(static_cast<SDL_Scancode>(code));
        if (!pc_key || sdl.empty())
            continue;
        ++named;
        EXPECT_EQ(machine::key_name(key), sdl) << code;
        EXPECT_EQ(machine::key_named(sdl), key) << sdl;
        std::string upper = sdl;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(machine::key_named(upper), key) << upper;  // any case, as SDL_GetScancodeFromName
        EXPECT_EQ(SDL_GetScancodeFromName(sdl.c_str()), static_cast<SDL_Scancode>(code)) << sdl;
    }
    EXPECT_GT(named, 90);                     // the letters, digits, F keys, keypad, arrows, modifiers and the rest
    for (int code = 0; code < 256; ++code) {  // and no name of the table's is another's
        const std::string_view name = machine::key_name(static_cast<machine::KeyUsage>(code));
        if (!name.empty()) {
            EXPECT_EQ(SDL_GetScancodeFromName(std::string(name).c_str()), static_cast<SDL_Scancode>(code)) << name;
        }
    }
    EXPECT_EQ(machine::key_named("Lefty"), std::nullopt);
}

TEST(GamepadButtons, TheTurnsEscAndSpaceAndNothingElse)
{
    using machine::KeyUsage;
    const std::pair<SDL_GameControllerButton, std::optional<KeyUsage>> cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KeyUsage::q},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, KeyUsage::q},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KeyUsage::leftbracket},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, KeyUsage::leftbracket},
        {SDL_CONTROLLER_BUTTON_BACK, KeyUsage::escape},
        {SDL_CONTROLLER_BUTTON_START, KeyUsage::space},
        {SDL_CONTROLLER_BUTTON_A, KeyUsage::space},
        {SDL_CONTROLLER_BUTTON_B, std::nullopt},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, std::nullopt},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, std::nullopt},
        {SDL_CONTROLLER_BUTTON_GUIDE, std::nullopt},
    };
    for (const auto& [button, key] : cases)
        EXPECT_EQ(sdl::key_of(button), key) << SDL_GameControllerGetStringForButton(button);
}

// --- the display thread's wait ---

// The display thread is woken for each new picture; input that came meanwhile
// must not wait behind the drawing, or a thread drawing slower than the pictures
// come reads no key at all.
TEST(DisplayWait, InputWaitingComesBeforeAWakeUpAndAWakeUpAloneEndsTheWait)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    {
        sdl::EventWait wait;
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.scancode = SDL_SCANCODE_Q;
        ASSERT_EQ(SDL_PushEvent(&key), 1) << SDL_GetError();
        wait.wake();  // a picture posted while the key came
        SDL_Event e{};
        ASSERT_TRUE(wait.next(e));
        EXPECT_EQ(e.type, SDL_KEYDOWN);
        EXPECT_EQ(e.key.keysym.scancode, SDL_SCANCODE_Q);
        wait.wake();
        EXPECT_FALSE(wait.next(e));  // nothing waits: the wake-up ends it
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// --- the data file lookup ---

class DataLookup : public testing::Test {
protected:
    void SetUp() override
    {
        root_ = std::filesystem::temp_directory_path() / ("pengorm-lookup-" + std::to_string(::getpid()));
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

namespace {

// A PC whose window cannot open must leave the signal handler nothing to post
// to. Built in memory the test keeps, so that a post after the failed start
// shows as a changed byte there (a freed semaphore's count going up).
TEST(SdlPcStart, ASignalAfterAStartWithNoDisplayTouchesNothingOfThePc)
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"})
        unsetenv(name);
    alignas(sdl::SdlPc) static unsigned char memory[sizeof(sdl::SdlPc)];
    sdl::SdlPc::Options options;
    options.audio = false;
    bool failed = false;
    try {
        new (memory) sdl::SdlPc(options);
    } catch (const sdl::StartError&) {
        failed = true;
    }
    ASSERT_TRUE(failed) << "a window opened with no display named";
    std::fill(std::begin(memory), std::end(memory), 0);
    sdl::request_halt(SIGTERM);
    EXPECT_TRUE(std::all_of(std::begin(memory), std::end(memory), [](unsigned char b) { return b == 0; }))
        << "the signal posted to the semaphore of a PC that never started";
}

}  // namespace
