/*
 * Turns the command line into one Options value and writes the help text. parse_options walks the
 * arguments once from the left and stops at the first one it cannot take, with refuse making the
 * answer. Rules that join two options wait until the walk is over, since those may come in either
 * order. usage is built from its parameters alone and not from the parser's table, so a new option
 * has to be added in both.
 */
#include "app/options.h"

#include <map>

namespace app {

namespace {

// The other fields keep their defaults, so flags read before the mistake are dropped.
Options refuse(const std::string& why)
{
    Options o;
    o.action = Options::Action::refuse;
    o.refusal = why + "; 'pengorm --help' lists the options";
    return o;
}

}  // namespace

Options parse_options(const std::vector<std::string>& arguments)
{
    // These four take a file name and exclude one another; a further entry gets the same checks in
    // the loop.
    static const std::map<std::string, Options::Action> with_file = {
        {"--record", Options::Action::record},
        {"--replay", Options::Action::replay},
        {"--verify", Options::Action::verify},
        {"--submit", Options::Action::submit},
    };
    Options options;
    std::string file_option;  // the one of with_file given
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Only what stands before it can still refuse: '--fullscreen --help' shows the help,
        // '--bogus --help' is refused.
        if (a == "--help" || a == "--version") {
            options.action = a == "--help" ? Options::Action::help : Options::Action::version;
            return options;  // they answer at once, whatever follows
        }
        if (a == "--scores" || a == "--world") {
            // Counts the whole command line, so '--scores --help' is refused though '--help
            // --scores' shows the help.
            if (arguments.size() != 1)
                return refuse(a + " goes alone");
            options.action = a == "--scores" ? Options::Action::scores : Options::Action::world;
            return options;
        }
        if (a == "--fullscreen") {
            options.fullscreen = true;
        } else if (a == "--embed-data") {
            options.embed_data = true;
        } else if (auto it = with_file.find(a); it != with_file.end()) {
            if (!file_option.empty())
                return refuse(file_option == a ? a + " is given twice" : file_option + " and " + a + " do not go together");
            // The bounds test comes first because the other two read the next argument. In
            // '--record --embed-data' the name is taken as forgotten; a file really named so can
            // be given as './--embed-data'.
            if (i + 1 == arguments.size() || arguments[i + 1].starts_with("--") || arguments[i + 1].empty())
                return refuse(a + " needs a file name");
            file_option = a;
            options.action = it->second;
            // Steps over the name, or the next round would refuse it as an unexpected argument.
            options.replay_file = arguments[++i];
        } else {
            return refuse((a.starts_with("-") ? "unknown option '" : "unexpected argument '") + a + "'");
        }
    }
    // With no file option the action is still play, so '--embed-data' alone is refused here too.
    if (options.embed_data && options.action != Options::Action::record)
        return refuse("--embed-data goes with --record");
    if (options.fullscreen && options.action == Options::Action::submit)
        return refuse("--fullscreen does not go with --submit");
    return options;
}

std::string usage(const std::string& program, const HelpPlaces& places, bool settings, bool world)
{
    const std::string world_lines =
        world ? "  --submit FILE    send the replay FILE to the world board (board = URL in the\n"
                "                   settings file), under the name player = NAME; print its rank\n"
                "  --world          list the ten best games of the level in use on the world board\n"
              : "  --submit FILE, --world   the world board: left out of this build\n";
    // The parentheses around the settings choice keep ?: from taking the whole sum before it as
    // its condition. Without settings the last paragraph ends at "mute."; it names the world board
    // only when both flags are set.
    return "Usage: " + program +
           " [--fullscreen] [--record FILE [--embed-data] | --replay FILE | --verify FILE]\n"
           "       " + program + " --scores | --world | --submit FILE\n"
           "Snake: steer with the key at Q (left) and the key right of P (right), Esc ends.\n"
           "\n"
           "  --fullscreen     start in desktop full screen (Alt+Enter toggles it)\n"
           "  --record FILE    play, and write the game to FILE as a replay when it ends\n"
           "                   (after a close or Ctrl+C too, marked unfinished)\n"
           "  --embed-data     with --record: put the picture and the level in FILE too\n"
           "  --replay FILE    play FILE back in the window, with sound; Esc stops it\n"
           "  --verify FILE    play FILE back at full speed with no window or sound, print\n"
           "                   its score line; status 0 if it ends as recorded, else 1\n"
           "  --scores         list the ten best games kept, best first: rank, score,\n"
           "                   date and the replay file, which --replay plays\n"
           + world_lines +
           "  --help           show this help and exit\n"
           "  --version        show the version and exit\n"
           "\n"
           "The picture tovkel01.dat and the level tovkel02.dat are read from the current\n"
           "directory if it holds either, else from " + places.data + "; a replay\n"
           "with the data embedded plays on its own. The best games are kept in\n" +
           places.scores + ".\n"
           "\n"
           "Pause pauses until the next key, Print or Ctrl+F5 saves a picture in\n" +
           places.pictures + ", Alt+M mutes." +
           (settings ? std::string(" Extra keys, keys of one's own for the picture and the\n"
                                   "mute, the volume") + (world ? " and the world board" : "") + " are set in " +
                           places.settings + "." +
                           (world ? "\nWith a board set, each finished game is sent to it once the window has closed.\n"
                                  : "\n")
                     : std::string("\n")) +
           places.more + "\n";
}

}  // namespace app
