#pragma once
// --record: the whole run on the virtual machine as a video file with sound.
#include "host/command_line.h"

namespace vexil::host {

// Returns the intro's exit code once the file stands complete under its
// name. Throws std::runtime_error for what must end in exit 2; no file is
// left under the name then.
int runRecording(const HostOptions& options);

}  // namespace vexil::host
