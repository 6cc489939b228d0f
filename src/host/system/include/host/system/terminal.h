#pragma once
// Whether a person watches, and what their terminal takes: a progress line is
// drawn only on a terminal, and escape codes only where TERM allows them.
namespace vexil::host {

enum class TerminalKind {
    None,   // not a terminal
    Plain,  // TERM unset, empty or "dumb": a carriage return, no escape codes
    Ansi,   // escape codes such as "erase to end of line"
};

// For file descriptor `fd` and the TERM variable's value (null: unset).
TerminalKind terminalKind(int fd, const char* term);

// Standard error's, with this process's TERM.
TerminalKind stderrTerminal();

}  // namespace vexil::host
