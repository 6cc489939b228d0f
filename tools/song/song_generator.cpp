// Turns the song's score into the C++ source of the embedded module:
//   song_generator SCORE OUTPUT.cpp [MODULE.hsc]
// A malformed score, or one that breaks a rule of the song's harmony (see
// song_rules.h), gives one line "file:line: what" per fault on stderr and
// exit 2.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "song_rules.h"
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
    vexil::song::Score read;
    try {
        read = vexil::song::readScore(score, argv[1]);
    } catch (const vexil::song::ScoreError& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    const std::vector<std::string> faults = vexil::song::scoreFaults(read);
    for (const std::string& fault : faults) std::cerr << fault << "\n";
    if (!faults.empty()) return 2;
    const std::vector<std::uint8_t>& module = read.module;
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
