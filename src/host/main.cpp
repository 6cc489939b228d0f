// vexil: the intro on this machine. Bad command lines and failures of the host
// exit 2 with one line on stderr; the intro itself always exits 0.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "host/recording/record_run.h"
#include "host/command_line.h"
#include "host/desktop/desktop_run.h"
#include "host/vm/headless_run.h"
#include "host/version.h"

int main(int argc, char** argv) {
    using namespace vexil::host;
    const std::vector<std::string> args(argv + 1, argv + argc);
    HostOptions options;
    try {
        options = parseCommandLine(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "vexil: %s\n%s", e.what(), usageText().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("vexil %s\n", kVersion);
        return 0;
    }
    try {
        if (!options.recordPath.empty()) return runRecording(options);
        return options.headless ? runHeadless(options) : runDesktop(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vexil: %s\n", e.what());
        return 2;
    }
}
