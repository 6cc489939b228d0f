/*
 * Points descriptor 2 at /dev/null while an object lives, and puts it back from a duplicate in the
 * destructor.
 */
#include "host/system/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

namespace vexil::host {

QuietStderr::QuietStderr() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Without a saved copy stderr stays untouched, as nothing could restore it.
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
}

QuietStderr::~QuietStderr() {
    if (saved_ >= 0) {
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
}

}  // namespace vexil::host
