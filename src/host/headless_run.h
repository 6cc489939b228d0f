#pragma once
#include "host/command_line.h"

namespace vexil::host {

// The whole intro on the virtual machine; returns the process's exit code.
// Throws std::runtime_error (or KeyScriptExhausted) for what must end in exit 2.
int runHeadless(const HostOptions& options);

// The keystrokes a run without --keys gets: one at the end of the first
// loop of pages, one a few seconds after the end screen.
std::vector<std::uint64_t> defaultKeyScript();

}  // namespace vexil::host
