#include "app/options.h"

namespace app {

Options parse_options(const std::vector<std::string>& arguments)
{
    Options options;
    for (const std::string& a : arguments) {
        if (a == "--help")
            options.action = Options::Action::help;
        else if (a == "--version")
            options.action = Options::Action::version;
        else if (a == "--fullscreen")
            options.fullscreen = true;
        else
            return {Options::Action::refuse, false,
                    (a.starts_with("-") ? "unknown option '" : "unexpected argument '") + a +
                        "'; 'pengorm --help' lists the options"};
        if (options.action != Options::Action::play)
            return options;  // --help and --version answer at once, whatever follows
    }
    return options;
}

std::string usage(const std::string& program)
{
    return "Usage: " + program +
           " [--fullscreen]\n"
           "Snake: steer with the key at Q (left) and the key right of P (right), Esc ends.\n"
           "\n"
           "  --fullscreen  start in desktop full screen (Alt+Enter toggles it)\n"
           "  --help        show this help and exit\n"
           "  --version     show the version and exit\n"
           "\n"
           "The picture tovkel01.dat and the level tovkel02.dat are read from the current\n"
           "directory if it holds either, else from the installed data directory.\n"
           "See pengorm(6).\n";
}

}  // namespace app
