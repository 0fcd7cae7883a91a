// Writes the speaker's tables at the desktop's rate as a header the game is built
// with, each value exact (hexadecimal floating point): a game then plays its
// sound without once calling the maths library.
//     pengorm-speaker-tables OUT.h
#include <cstdio>

#include "machine/common/speaker_synth.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pengorm-speaker-tables OUT.h\n");
        return 2;
    }
    using machine::SpeakerSynth;
    const SpeakerSynth::Tables t = SpeakerSynth::compute_tables(SpeakerSynth::tabled_rate);
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Made by pengorm-speaker-tables: SpeakerSynth::compute_tables(%d).\n#pragma once\n\n",
                 SpeakerSynth::tabled_rate);
    std::fprintf(out, "namespace machine {\n\ninline constexpr SpeakerSynth::Tables built_tables = {\n    {{\n");
    for (const auto& phase : t.blep) {
        std::fprintf(out, "        {{");
        for (float v : phase)
            std::fprintf(out, "%af,", static_cast<double>(v));
        std::fprintf(out, "}},\n");
    }
    std::fprintf(out, "    }},\n    %a, %a, %a, %a, %a, %a,\n};\n\n}  // namespace machine\n", t.hp_a, t.lp_b0, t.lp_b1,
                 t.lp_b2, t.lp_a1, t.lp_a2);
    return std::fclose(out) == 0 ? 0 : 1;
}
