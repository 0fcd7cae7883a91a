// pengorm-check [DIR]: checks the picture and the level the game would read from
// DIR (the current directory by default). Exit status 0 when all is well, 1 when not.
#include <cstdio>

#include "tools/check.h"

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: pengorm-check [DIR]\n");
        return 2;
    }
    const std::filesystem::path dir = argc == 2 ? argv[1] : ".";
    const auto problems = check::check_directory(dir);
    if (problems.empty()) {
        std::printf("%s: the picture and the level are fine\n", dir.string().c_str());
        return 0;
    }
    for (const auto& p : problems)
        std::printf("%s: %.*s: %s\n", dir.string().c_str(), static_cast<int>(check::name(p.fault).size()),
                    check::name(p.fault).data(), p.text.c_str());
    return 1;
}
