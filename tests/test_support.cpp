#include "test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vexil::testing {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

// The test program's own scratch folder. It goes, with everything the runs
// wrote into it, when the program ends, so the suite leaves nothing behind
// in /tmp (its recordings and dumps run to gigabytes a pass); a program
// with a failed test keeps it to be looked at. A forked child that ends
// normally does not take its parent's folder with it.
class ScratchFolder {
public:
    ScratchFolder() : owner_(getpid()) {
        char pattern[] = "/tmp/vexil-test-XXXXXX";
        if (const char* made = mkdtemp(pattern)) path_ = made;
    }
    ~ScratchFolder() {
        if (path_.empty() || getpid() != owner_ || ::testing::UnitTest::GetInstance()->Failed()) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    pid_t owner_;
    std::string path_;
};

}  // namespace

std::string tempPath(const std::string& name) {
    static const ScratchFolder folder;
    return (folder.path().empty() ? std::string("/tmp") : folder.path()) + "/" + name;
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

pid_t startVexil(const std::vector<std::string>& arguments, const std::string& outPath, const std::string& errPath) {
    std::string binary = VEXIL_BINARY;
    std::vector<std::string> args = arguments;
    // These pointers refer into binary and args, so both must stay alive and unchanged until
    // execv.
    std::vector<char*> argv{binary.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execv(binary.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers inherited
        // from the test process; 127 matches the shell's code for a command not found.
        _exit(127);
    }
    return pid;
}

ProcessResult runVexilArgs(const std::vector<std::string>& arguments) {
    static int counter = 0;
    const std::string base = tempPath("exec" + std::to_string(counter++));
    const pid_t pid = startVexil(arguments, base + ".out", base + ".err");
    int status = 0;
    waitpid(pid, &status, 0);
    ProcessResult r;
    // A child ended by a signal has no exit code, so it reports -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(base + ".out");
    r.err = readFile(base + ".err");
    return r;
}

std::string vexilLinesOf(const std::string& stderrText) {
    std::string lines;
    for (std::size_t at = 0; at < stderrText.size();) {
        const std::size_t end = std::min(stderrText.find('\n', at), stderrText.size());
        if (stderrText.compare(at, 7, "vexil: ") == 0) lines += stderrText.substr(at, end - at) + "\n";
        at = end + 1;
    }
    return lines;
}

}  // namespace vexil::testing
