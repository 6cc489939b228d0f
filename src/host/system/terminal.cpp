#include "host/system/terminal.h"

#include <unistd.h>

namespace vexil::host {

bool stderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace vexil::host
