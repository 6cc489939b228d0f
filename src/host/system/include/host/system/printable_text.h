#pragma once
// Text from outside (a file name, an option's value) made fit for a one-line
// message: control bytes, bytes that are not text in the terminal's coding,
// and the backslash itself, are shown as \xHH, so a message never spans
// lines or sends escape sequences to the terminal. Where the locale's coding
// is UTF-8 (LC_ALL, LC_CTYPE, LANG) well-formed UTF-8 is shown as the text it
// is, except the characters that break lines or turn the text's direction.
#include <string>
#include <string_view>

namespace vexil::host {

// Every path and outside text in a message goes through this.
std::string printable(std::string_view text);

// One line for stderr from any message: each line break or other control
// byte in it becomes \xHH as in printable(); ordinary backslashes stay.
std::string oneLine(std::string_view message);

// The same with the coding given: UTF-8, or plain ASCII.
std::string printable(std::string_view text, bool utf8);
std::string oneLine(std::string_view message, bool utf8);

// Whether this process's locale codes text as UTF-8.
bool localeIsUtf8();

}  // namespace vexil::host
