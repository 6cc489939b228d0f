#pragma once
// Whether a person watches: a progress line is drawn only on a terminal.
namespace vexil::host {

bool stderrIsTerminal();

}  // namespace vexil::host
