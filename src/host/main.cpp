// vexil: the intro on this machine. Bad command lines and failures of the host
// exit 2 with one line on stderr; the intro itself always exits 0.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/system/end_signals.h"
#include "host/system/output_file.h"
#include "host/system/printable_text.h"
#include "host/system/standard_descriptors.h"
#include "host/system/standard_output.h"
#include "host/version.h"
#include "host/vm/headless_run.h"
#if VEXIL_HAS_DESKTOP
#include "host/desktop/desktop_run.h"
#endif
#if VEXIL_HAS_RECORDING
#include "host/recording/record_run.h"
#endif

namespace {

using namespace vexil::host;

// A host this vexil was built without: said plainly, exit 2.
[[maybe_unused]] int notBuiltIn(const char* what, const char* option, const char* instead) {
    std::fprintf(stderr, "vexil: %s is not built into this vexil (it was configured with %s=OFF)%s\n", what, option,
                 instead);
    return 2;
}

// Every file the run is to write is checked before any work begins: none
// named twice, none where something stands that may not be replaced.
void refuseUnfitOutputs(const HostOptions& options) {
    std::vector<NamedOutput> outputs;
    const auto add = [&](const char* option, const std::string& path) {
        if (!path.empty()) outputs.push_back({option, path});
    };
    if (options.mode == HostMode::Record) add("--record", options.record.path);
    add("--wav", options.headless.wavPath);
    add("--captions", options.headless.captionsPath);
    add("--trace", options.headless.machine.tracePath);
    add("--dump", options.headless.machine.dumpPath);
    add("--screenshot", options.headless.machine.screenshotPath);
    refuseSharedNames(outputs);
    for (const NamedOutput& output : outputs) refuseUnfitName(output.path, options.headless.machine.force);
}

int runHost(const HostOptions& options) {
    refuseUnfitOutputs(options);
    switch (options.mode) {
        case HostMode::Headless:
            return runHeadless(options.headless);
        case HostMode::Record:
#if VEXIL_HAS_RECORDING
            return runRecording(options.record, options.headless);
#else
            return notBuiltIn("--record", "VEXIL_RECORDING", "");
#endif
        case HostMode::Desktop:
            break;
    }
#if VEXIL_HAS_DESKTOP
    return runDesktop(options.desktop);
#else
    return notBuiltIn("the desktop window", "VEXIL_DESKTOP", "; --headless runs the intro without one");
#endif
}

}  // namespace

int main(int argc, char** argv) {
    openClosedStandardDescriptors();
    const std::vector<std::string> args(argv + 1, argv + argc);
    HostOptions options;
    try {
        options = parseCommandLine(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "vexil: %s\nTry 'vexil --help'.\n", oneLine(e.what()).c_str());
        return 2;
    }
    installEndSignals();
    try {
        if (options.help) {
            writeStandardOutput(usageText());
            return 0;
        }
        if (options.version) {
            writeStandardOutput(std::string("vexil ") + kVersion + "\n");
            return 0;
        }
        return runHost(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vexil: %s\n", oneLine(e.what()).c_str());
        return 2;
    }
}
