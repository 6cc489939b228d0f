/*
 * Settles which X window to draw into and proves that it exists by asking for its attributes on a
 * short-lived connection. Both steps lean on Xlib's error handler, which is one per process: the
 * check borrows it and puts it back, while endWhenSaverWindowGoes keeps it.
 */
#include "saver_window.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "host/desktop/window_id.h"
#include "host/system/end_signals.h"
#include "host/system/printable_text.h"

namespace vexil::host {

namespace {

std::atomic<bool> requestFailed{false};

extern "C" int noteFailure(Display*, XErrorEvent*) {
    requestFailed = true;
    return 0;
}

XErrorHandler xlibHandler = nullptr;

extern "C" int windowGone(Display* display, XErrorEvent* error) {
    // Requests that draw report a lost window as BadDrawable, the others as BadWindow.
    if (error->error_code == BadWindow || error->error_code == BadDrawable) endAtOnce("", 0);
    return xlibHandler ? xlibHandler(display, error) : 0;
}

std::string hex(std::uint64_t id) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(id));
    return text;
}

}  // namespace

std::uint64_t findSaverWindow(const SaverSettings& saver, const char* xscreensaverWindow) {
    std::optional<std::uint64_t> id = saver.window;
    // The command line's window wins, and XScreenSaver's text is then not even parsed.
    if (!id && xscreensaverWindow) {
        id = parseWindowId(xscreensaverWindow);
        if (!id) {
            throw std::runtime_error("XSCREENSAVER_WINDOW is not an X window's number: '" +
                                     printable(xscreensaverWindow) + "'");
        }
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) throw std::runtime_error("cannot open the display for the saver's window");
    if (!id) id = DefaultRootWindow(display);
    // A window of another program may be gone by now: asked for on a
    // connection of our own, with the failure noted instead of Xlib's exit.
    requestFailed = false;
    // Errors already under way reach the previous handler, so noteFailure hears only of this
    // check.
    XSync(display, False);
    const XErrorHandler previous = XSetErrorHandler(noteFailure);
    XWindowAttributes attributes{};
    const Status found = XGetWindowAttributes(display, static_cast<Window>(*id), &attributes);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    if (!found || requestFailed) throw std::runtime_error("no window " + hex(*id) + " on the display");
    return *id;
}

void endWhenSaverWindowGoes() {
    // To be called once: a second call would store windowGone as its own fallback, and other
    // errors would recurse.
    xlibHandler = XSetErrorHandler(windowGone);
}

}  // namespace vexil::host
