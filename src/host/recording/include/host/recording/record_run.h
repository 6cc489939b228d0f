#pragma once
// --record: the whole run on the virtual machine as a video file with sound.
#include "host/recording/record_settings.h"
#include "host/vm/headless_run.h"

namespace vexil::host {

// Returns the intro's exit code once the file stands complete under its
// name. Throws std::runtime_error for what must end in exit 2; no file is
// left under the name then.
int runRecording(const RecordSettings& record, const HeadlessSettings& run);

}  // namespace vexil::host
