#pragma once
// The whole intro on the virtual machine, with its music when someone
// listens: --headless, and the run a recording is made of.
#include <cstdint>
#include <string>
#include <vector>

#include "host/audio/sample_sink.h"
#include "host/pc/vga_palette.h"
#include "host/system/output_file.h"
#include "host/vm/headless_settings.h"
#include "machine/video_memory.h"

namespace vexil::host {

// The screen as the machine holds it; both stay in place for the whole run.
struct ScreenView {
    const VideoMemory& video;
    const Palette& palette;
};

// Watches a headless run from outside the intro: a recording, say. As a
// SampleSink it is told of every refresh with the song's samples of it.
class HeadlessRunObserver : public SampleSink {
public:
    // The machine stands and the intro has not begun.
    virtual void runStarting(ScreenView screen) = 0;
    // The intro is over and the run's files are written: complete yours.
    virtual void runEnding() {}
    // Files of the observer's own, committed together with the run's.
    virtual std::vector<OutputFile*> outputs() { return {}; }
};

// The keystrokes of the run: the ones given, or the default script.
std::vector<std::uint64_t> keyScriptFor(const HeadlessSettings& settings);

// Returns the process's exit code. The run's files appear under their names
// only when all of them are complete; a signal to end (see EndSignals) presses
// the close button. Throws std::runtime_error (or KeyScriptExhausted) for what
// must end in exit 2.
int runHeadless(const HeadlessSettings& settings, HeadlessRunObserver* observer = nullptr);

}  // namespace vexil::host
