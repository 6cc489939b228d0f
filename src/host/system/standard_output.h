#pragma once
// What the program prints on standard output (the farewell, the help), with
// a failed write reported instead of lost: a full disk, a closed pipe.
#include <string_view>

namespace vexil::host {

// Writes and flushes; throws std::runtime_error with the reason.
void writeStandardOutput(std::string_view text);

}  // namespace vexil::host
