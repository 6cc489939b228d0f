#pragma once
// Text from outside (a file name, an option's value) made fit for a one-line
// message: control and non-ASCII bytes, and the backslash itself, are shown
// as \xHH, so a message never spans lines or sends escape sequences to the
// terminal.
#include <string>
#include <string_view>

namespace vexil::host {

std::string printable(std::string_view text);

// One line for stderr from any message: each line break or other control
// byte in it becomes \xHH as in printable(); ordinary backslashes stay.
std::string oneLine(std::string_view message);

}  // namespace vexil::host
