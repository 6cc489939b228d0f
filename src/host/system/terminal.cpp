#include "host/system/terminal.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace vexil::host {

TerminalKind terminalKind(int fd, const char* term) {
    if (isatty(fd) != 1) return TerminalKind::None;
    // Emacs' shell buffers and other simple terminals say "dumb": they move
    // back to the line's start but show escape sequences as text.
    if (!term || *term == '\0' || std::strcmp(term, "dumb") == 0) return TerminalKind::Plain;
    return TerminalKind::Ansi;
}

TerminalKind stderrTerminal() { return terminalKind(STDERR_FILENO, std::getenv("TERM")); }

}  // namespace vexil::host
