#pragma once
#include "host/audio/sample_sink.h"
#include "host/command_line.h"

namespace vexil::host {

class VirtualMachine;

// Watches a headless run from outside the intro: a recording, say. As a
// SampleSink it is told of every refresh with the song's samples of it.
class HeadlessRunObserver : public SampleSink {
public:
    // The machine stands and the intro has not begun.
    virtual void runStarting(VirtualMachine& machine) = 0;
};

// The keystrokes of the run: --keys, or the default script for this tail,
// start tick and card.
std::vector<std::uint64_t> keyScriptFor(const HostOptions& options);

// The whole intro on the virtual machine; returns the process's exit code.
// Throws std::runtime_error (or KeyScriptExhausted) for what must end in exit 2.
int runHeadless(const HostOptions& options, HeadlessRunObserver* observer = nullptr);

}  // namespace vexil::host
