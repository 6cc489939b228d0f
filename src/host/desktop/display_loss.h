#pragma once
// The X server going away in the middle of a run (closed, crashed, a remote
// connection lost): one line on stderr and exit 2, as for any other failure
// of the host, instead of Xlib's own message and exit 1.
namespace vexil::host {

// Call once SDL's video system runs on the X11 driver.
void reportLostDisplay();

}  // namespace vexil::host
