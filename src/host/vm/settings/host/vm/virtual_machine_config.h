#pragma once
// What the virtual machine is asked for: the command tail, the clock's start,
// the keystrokes, and what it writes of the run.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/pictures/picture_look.h"
#include "host/pictures/picture_size.h"
#include "machine/command_tail.h"

namespace vexil::host {

struct VirtualMachineConfig {
    CommandTail tail;
    std::uint16_t startTick = 0;
    std::vector<std::uint64_t> keys;  // non-decreasing refresh numbers
    std::string tracePath;
    std::string dumpPath;
    std::uint64_t dumpFrom = 0;
    std::uint64_t dumpTo = UINT64_MAX;
    // The window's close button, pressed when this refresh ends (0: before
    // the program starts). From then on the intro hurries to its end.
    std::optional<std::uint64_t> quitAt;
    // A PNG of the visible screen of this refresh, when a path is given.
    std::uint64_t screenshotRefresh = 0;
    std::string screenshotPath;
    std::optional<PictureSize> screenshotSize;  // upscaled in true colour; none: 320 x 200 indexed
    // The CRT look is drawn on an upscaled picture only: with it and no size,
    // the screenshot is the default upscale.
    PictureFilter screenshotFilter = PictureFilter::None;
    bool force = false;  // the outputs may replace files (see OutputFile)
    // Asked at every step of virtual time: true presses the close button
    // (a signal to end the run, say).
    bool (*closeRequested)() = nullptr;
};

}  // namespace vexil::host
