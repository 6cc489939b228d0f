#pragma once
// Helpers shared by the tests: run the built vexil binary as a user would.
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

std::string readFile(const std::string& path);
std::string tempPath(const std::string& name);

}  // namespace vexil::testing
