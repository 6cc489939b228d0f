#pragma once
#include "machine/command_tail.h"

namespace vexil {

// True when the command tail asks to skip the sound-card check: the first
// character that is not a space, looking at no more than 10, is N or n.
bool skipsSoundDetection(const CommandTail& tail);

}  // namespace vexil
