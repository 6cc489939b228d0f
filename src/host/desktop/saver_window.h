#pragma once
// The X window an XScreenSaver hack draws into, and the hack's end when that
// window goes away under it.
#include <cstdint>

#include "host/desktop/desktop_settings.h"

namespace vexil::host {

// The window named on the command line; else the one XScreenSaver names in
// `xscreensaverWindow` (its XSCREENSAVER_WINDOW, may be null); else the root
// window. Throws std::runtime_error when the name is not a window's number or
// no such window is on the display.
std::uint64_t findSaverWindow(const SaverSettings& saver, const char* xscreensaverWindow);

// From now on the window's being destroyed (as XScreenSaver may do before it
// signals) ends the process at once with exit 0, as SIGTERM would; other X
// errors go to Xlib's handler as before.
void endWhenSaverWindowGoes();

}  // namespace vexil::host
