#pragma once
#include "host/desktop/desktop_settings.h"

namespace vexil::host {

// The intro in a window with sound; returns the process's exit code. The
// intro runs on a thread of its own; this thread pumps the window's events
// and shows the latest screen.
int runDesktop(const DesktopSettings& settings);

}  // namespace vexil::host
