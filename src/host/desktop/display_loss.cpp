#include "display_loss.h"

#include <X11/Xlib.h>

#include "host/system/end_signals.h"

namespace vexil::host {

namespace {

// Xlib ends the process when this returns, so it never does. Nothing of the
// run can be saved without the display: the temporary files go.
extern "C" int lostDisplay(Display*) { endAtOnce("vexil: lost the connection to the display\n", 2); }

}  // namespace

void reportLostDisplay() { XSetIOErrorHandler(lostDisplay); }

}  // namespace vexil::host
