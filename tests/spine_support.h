/*
 * Runs the intro to its end and gives its trace back as lines. runIntro builds the machine first,
 * then the music player on that machine's trace, and both live on in the returned IntroRun, so a
 * test can still look at them. The trace file is read only after finish.
 */
#pragma once
// Runs the intro in-process on the virtual machine and hands back its trace.
#include <memory>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/vm/virtual_machine.h"
#include "intro/intro_sequence.h"
#include "test_support.h"

namespace vexil::testing {

struct IntroRun {
    std::unique_ptr<host::VirtualMachine> machine;
    std::unique_ptr<host::VirtualMusicPlayer> music;
    std::vector<std::string> trace;
};

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        // Without this break, npos + 1 would wrap start to 0 and the loop would never end.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

inline IntroRun runIntro(std::vector<std::uint64_t> keys, std::vector<std::string> words = {},
                         bool cardPresent = true, std::uint16_t startTick = 0) {
    // One counter for the whole process, so successive runs get different trace names.
    static int counter = 0;
    IntroRun run;
    host::VirtualMachineConfig config;
    config.tail = host::makeCommandTail(words);
    config.keys = std::move(keys);
    config.startTick = startTick;
    config.tracePath = tempPath("intro-trace-" + std::to_string(counter++) + ".txt");
    run.machine = std::make_unique<host::VirtualMachine>(config);
    run.music = std::make_unique<host::VirtualMusicPlayer>(run.machine->trace(), cardPresent);
    auto intro = std::make_unique<IntroSequence>(*run.machine, *run.music);
    intro->run();
    run.machine->finish();
    run.trace = splitLines(readFile(config.tracePath));
    return run;
}

}  // namespace vexil::testing
