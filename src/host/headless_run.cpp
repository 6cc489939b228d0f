/*
 * Plays the intro through on a virtual machine set up from the options, then prints the machine's
 * text screen and returns its exit code. The machine is made first because the music player takes
 * its trace and the intro takes both; finish() comes after the run and before the screen is read.
 */
#include "host/headless_run.h"

#include <cstdio>
#include <memory>

#include "host/virtual_machine.h"
#include "intro/intro_sequence.h"

namespace vexil::host {

std::vector<std::uint64_t> defaultKeyScript() { return {4420, 4922}; }

int runHeadless(const HostOptions& options) {
    VirtualMachineConfig config;
    config.tail = makeCommandTail(options.words);
    config.startTick = options.startTick;
    // The default script stands in only when no keys were given at all.
    config.keys = options.keys ? *options.keys : defaultKeyScript();
    config.tracePath = options.tracePath;
    config.dumpPath = options.dumpPath;
    config.dumpFrom = options.dumpFrom;
    config.dumpTo = options.dumpTo;
    config.quitAt = options.quitAt;

    auto machine = std::make_unique<VirtualMachine>(config);
    auto music = std::make_unique<VirtualMusicPlayer>(machine->trace(), !options.noCard);
    auto intro = std::make_unique<IntroSequence>(*machine, *music);
    intro->run();
    machine->finish();

    const std::string screen = machine->console().screenText();
    std::fwrite(screen.data(), 1, screen.size(), stdout);
    return machine->exitCode();
}

}  // namespace vexil::host
