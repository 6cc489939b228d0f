// Writes what is made from the table of options:
//   vexil_option_docs completion          the bash completion script, to stdout
//   vexil_option_docs manual-page FILE    FILE's OPTIONS section rewritten
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "host/option_table.h"

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "completion" && argc == 2) {
        std::cout << vexil::host::bashCompletion();
        return std::cout.flush() ? 0 : 2;
    }
    if (what == "manual-page" && argc == 3) {
        std::ifstream in(argv[2]);
        std::stringstream text;
        text << in.rdbuf();
        std::string page = text.str();
        const std::size_t from = page.find(".SH OPTIONS\n");
        const std::size_t to = page.find("\n.SH ", from == std::string::npos ? 0 : from + 1);
        // The stream is false here when the file could not be opened. All checks come before any
        // writing, so a page that fails them stays untouched.
        if (!in || from == std::string::npos || to == std::string::npos) {
            std::fprintf(stderr, "vexil_option_docs: %s has no OPTIONS section followed by another\n", argv[2]);
            return 2;
        }
        // The end found is the newline before the next .SH, and that newline is replaced too,
        // since the new section brings its own.
        page.replace(from, to + 1 - from, vexil::host::manualOptionsSection());
        // Opening empties the very file that was read, which is why the whole page is already in
        // memory.
        std::ofstream out(argv[2], std::ios::trunc);
        out << page;
        return out.flush() ? 0 : 2;
    }
    std::fprintf(stderr, "usage: vexil_option_docs completion | manual-page FILE\n");
    return 2;
}
