#pragma once
// Helpers shared by the tests: run the built vexil binary as a user would.
#include <sys/types.h>

#include <string>
#include <vector>

namespace vexil::testing {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs VEXIL_BINARY with the given shell-quoted argument string.
ProcessResult runVexil(const std::string& arguments);

// Runs VEXIL_BINARY with exactly these arguments, bytes as they are, no shell.
ProcessResult runVexilArgs(const std::vector<std::string>& arguments);

// Starts VEXIL_BINARY with exactly these arguments, standard input from
// /dev/null and its output and errors into these files; the caller waits.
pid_t startVexil(const std::vector<std::string>& arguments, const std::string& outPath, const std::string& errPath);

std::string readFile(const std::string& path);

// vexil's own lines of a run's stderr, without what a sanitizer build adds.
std::string vexilLinesOf(const std::string& stderrText);
std::string tempPath(const std::string& name);

}  // namespace vexil::testing
