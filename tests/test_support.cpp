#include "test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace vexil::testing {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string tempPath(const std::string& name) {
    static const std::string dir = [] {
        char pattern[] = "/tmp/vexil-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return dir + "/" + name;
}

ProcessResult runVexil(const std::string& arguments) {
    static int counter = 0;
    const std::string base = tempPath("run" + std::to_string(counter++));
    const std::string command =
        std::string(VEXIL_BINARY) + " " + arguments + " >" + base + ".out 2>" + base + ".err </dev/null";
    const int status = std::system(command.c_str());
    ProcessResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(base + ".out");
    r.err = readFile(base + ".err");
    return r;
}

}  // namespace vexil::testing
