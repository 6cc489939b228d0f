// Turns the song's score into the C++ source of the embedded module:
//   song_generator SCORE OUTPUT.cpp [MODULE.hsc]
// A malformed score gives one line "file:line: what" on stderr and exit 2.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "song_score.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: song_generator SCORE OUTPUT.cpp [MODULE.hsc]\n";
        return 2;
    }
    std::ifstream score(argv[1]);
    if (!score) {
        std::cerr << argv[1] << ": cannot read the score\n";
        return 2;
    }
    std::vector<std::uint8_t> module;
    try {
        module = vexil::song::compileScore(score, argv[1]);
    } catch (const vexil::song::ScoreError& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    {
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << vexil::song::moduleAsCppSource(module, "data/song/score.txt");
        if (!out.flush()) {
            std::cerr << argv[2] << ": cannot write the module source\n";
            return 2;
        }
    }
    if (argc == 4) {
        std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
        if (!out.flush()) {
            std::cerr << argv[3] << ": cannot write the module\n";
            return 2;
        }
    }
    return 0;
}
