// The executable's options: what each command line asks for.
#include <gtest/gtest.h>

#include "app/options.h"

namespace {

using Action = app::Options::Action;

// One command line and the answer expected to it. The arguments leave out the program's name, so
// an empty list is the game started plainly.
struct Case {
    const char* name;
    std::vector<std::string> args;
    Action action;
    bool fullscreen;
    const char* refusal;  // a part of the line on stderr
    // This and the next have defaults, so rows that take no file and embed nothing can leave them
    // out.
    const char* replay_file = "";
    bool embed_data = false;
};

// Lets googletest print a case by its name when it fails.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Each row becomes a test of its own, so one wrong answer does not hide the others.
class Options : public testing::TestWithParam<Case> {};

TEST_P(Options, AnswerTheCommandLine)
{
    const Case& c = GetParam();
    const app::Options o = app::parse_options(c.args);
    EXPECT_EQ(o.action, c.action);
    EXPECT_EQ(o.fullscreen, c.fullscreen);
    // These fields are compared for refused lines too, and so must be at their defaults there:
    // "--replay a --embed-data" is refused with no file name and embed_data false, and "--scores
    // --fullscreen" with fullscreen false.
    EXPECT_EQ(o.replay_file, c.replay_file);
    EXPECT_EQ(o.embed_data, c.embed_data);
    // For other actions the row's refusal is empty and the text is not looked at.
    if (c.action == Action::refuse) {
        EXPECT_NE(o.refusal.find(c.refusal), std::string::npos) << o.refusal;
        // Whatever the reason, the line must point the player to --help, and stay one line for
        // stderr.
        EXPECT_NE(o.refusal.find("--help"), std::string::npos) << o.refusal;
        EXPECT_EQ(o.refusal.find('\n'), std::string::npos) << "one line";
    }
}

// The pairs of rows fix the edges of the rules. --help after --fullscreen helps, but after an
// unknown option it does not save the line. "-" is taken as a file name, while a word that is
// itself an option, as in "--verify --help", is not. Giving the same option twice has its own
// message, apart from the one for two that exclude each other. The names become parts of test
// names, so they are kept to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, Options,
    testing::Values(
        Case{"none_plays", {}, Action::play, false, ""},
        Case{"fullscreen_plays_in_full_screen", {"--fullscreen"}, Action::play, true, ""},
        Case{"help", {"--help"}, Action::help, false, ""}, Case{"version", {"--version"}, Action::version, false, ""},
        Case{"help_after_fullscreen_still_helps", {"--fullscreen", "--help"}, Action::help, true, ""},
        Case{"short_option_is_unknown", {"-f"}, Action::refuse, false, "unknown option '-f'"},
        Case{"option_with_a_value_is_unknown",
             {"--fullscreen=yes"},
             Action::refuse,
             false,
             "unknown option '--fullscreen=yes'"},
        Case{
            "unknown_before_help_is_refused", {"--bogus", "--help"}, Action::refuse, false, "unknown option '--bogus'"},
        Case{"a_file_name_is_no_argument_the_game_reads",
             {"tovkel02.dat"},
             Action::refuse,
             false,
             "unexpected argument 'tovkel02.dat'"},
        Case{"record_takes_a_file", {"--record", "my game"}, Action::record, false, "", "my game"},
        Case{"record_with_the_data_in_full_screen",
             {"--embed-data", "--fullscreen", "--record", "-"},
             Action::record,
             true,
             "",
             "-",
             true},
        Case{"replay_takes_a_file", {"--replay", "a.pgr"}, Action::replay, false, "", "a.pgr"},
        Case{"verify_takes_a_file", {"--verify", "a.pgr"}, Action::verify, false, "", "a.pgr"},
        Case{"record_without_a_file_is_refused", {"--record"}, Action::refuse, false, "--record needs a file name"},
        Case{"an_option_is_no_file_name", {"--verify", "--help"}, Action::refuse, false, "--verify needs a file name"},
        Case{"two_of_them_are_refused",
             {"--record", "a", "--verify", "b"},
             Action::refuse,
             false,
             "--record and --verify do not go together"},
        Case{"one_twice_is_refused", {"--replay", "a", "--replay", "b"}, Action::refuse, false, "--replay is given twice"},
        Case{"scores_lists_the_best_games", {"--scores"}, Action::scores, false, ""},
        Case{"scores_with_anything_else_is_refused",
             {"--scores", "--fullscreen"},
             Action::refuse,
             false,
             "--scores goes alone"},
        Case{"world_lists_the_world_board", {"--world"}, Action::world, false, ""},
        Case{"world_with_anything_else_is_refused", {"--world", "--scores"}, Action::refuse, false, "--world goes alone"},
        Case{"submit_takes_a_file", {"--submit", "a.pgr"}, Action::submit, false, "", "a.pgr"},
        Case{"submit_without_a_file_is_refused", {"--submit"}, Action::refuse, false, "--submit needs a file name"},
        Case{"submit_and_verify_are_refused",
             {"--submit", "a", "--verify", "b"},
             Action::refuse,
             false,
             "--submit and --verify do not go together"},
        Case{"embed_data_alone_is_refused", {"--embed-data"}, Action::refuse, false, "--embed-data goes with --record"},
        Case{"embed_data_with_a_replay_is_refused",
             {"--replay", "a", "--embed-data"},
             Action::refuse,
             false,
             "--embed-data goes with --record"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Each build's help names its own places: the POSIX build's, and a build
// without the settings file names none.
TEST(Usage, NamesEveryOptionTheKeysAndThisBuildsPlaces)
{
    struct Case {
        const char* name;
        // Handed to usage as arguments, so one build can check the text both with these features
        // and without.
        bool settings, world;
        std::vector<const char*> named, not_named;
    };
    // The two rows check each other: "left out of this build" must be missing from the first and
    // present in the second, while the text on a world board that is set does the reverse. Print
    // is also asked for below, in both forms.
    const Case cases[] = {
        {"with settings and the world board", true, true,
         {"$XDG_CONFIG_HOME/pengorm/pengorm.conf", "$XDG_DATA_HOME/pengorm", "XDG_PICTURES_DIR", "installed data",
          "pengorm(6)", "the world board are set", "--submit FILE    send"},
         {"left out of this build"}},
        {"without settings or the world board", false, false, {"Print", "pengorm(6)", "left out of this build"},
         {"pengorm.conf", "Extra keys", "the world board are set"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The places come from the build under test, so the first row expects the names that a
        // POSIX build gives.
        const std::string u = app::usage("pengorm", app::help_places(), c.settings, c.world);
        EXPECT_TRUE(u.starts_with("Usage: pengorm "));
        // Wanted in both forms of the help: the options for the world board are listed even when
        // the build is without it.
        for (const char* wanted : {"--fullscreen", "--record FILE", "--embed-data", "--replay FILE", "--verify FILE",
                                   "--help", "--version", "--scores", "--submit FILE", "--world", "Q", "Esc", "Pause",
                                   "Print", "Alt+M"})
            EXPECT_NE(u.find(wanted), std::string::npos) << wanted;
        for (const char* wanted : c.named)
            EXPECT_NE(u.find(wanted), std::string::npos) << wanted;
        // Text that belongs to the other form must be gone, or the help would promise something
        // this build does not do.
        for (const char* unwanted : c.not_named)
            EXPECT_EQ(u.find(unwanted), std::string::npos) << unwanted;
    }
}

}  // namespace
