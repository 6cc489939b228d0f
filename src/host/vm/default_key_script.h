#pragma once
// The keystrokes a run gets when --keys is not given: the first in the frame
// after the tenth page hold has ended (every page shown once), the second six
// seconds after the end screen stands. Found by a dry run of the intro, so it
// follows the texts and the clock's start value.
#include <cstdint>
#include <vector>

#include "machine/command_tail.h"

namespace vexil::host {

// How long the end screen stays before the second keystroke.
inline constexpr std::uint64_t kEndScreenSeconds = 6;
// The dry run presses the first key itself here when ten holds have not ended
// by then (texts with no page end, say): two minutes of refreshes.
inline constexpr std::uint64_t kLatestFirstKey = 8411;

// Empty when the run ends without reading a key (no sound card).
std::vector<std::uint64_t> defaultKeyScript(const CommandTail& tail, std::uint16_t startTick, bool cardPresent);

}  // namespace vexil::host
