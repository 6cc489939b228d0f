/*
 * Writes text through stdio, flushes it at once, and turns a failure of either step into an
 * exception.
 */
#include "host/system/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace vexil::host {

void writeStandardOutput(std::string_view text) {
    // A stale errno would otherwise be given as the reason; if it stays 0, the message says
    // "cannot write".
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    const bool flushed = std::fflush(stdout) == 0;
    if (!written || !flushed || std::ferror(stdout)) {
        const int error = errno;
        std::clearerr(stdout);
        throw StandardOutputError(std::string("standard output: ") +
                                 (error != 0 ? std::strerror(error) : "cannot write"));
    }
}

}  // namespace vexil::host
