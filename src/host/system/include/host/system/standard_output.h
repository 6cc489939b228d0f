#pragma once
// What the program prints on standard output (the farewell, the help), with
// a failed write reported instead of lost: a full disk, a closed pipe.
#include <stdexcept>
#include <string_view>

namespace vexil::host {

// "standard output: reason".
class StandardOutputError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Writes and flushes; throws StandardOutputError with the reason.
void writeStandardOutput(std::string_view text);

}  // namespace vexil::host
