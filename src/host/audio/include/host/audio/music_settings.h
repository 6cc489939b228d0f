#pragma once
// What the user chooses about the music, the same for every host that plays
// it.
#include "host/audio/opl_emulator.h"

namespace vexil::host {

struct MusicSettings {
    OplEmulator emulator = kDefaultOplEmulator;
};

}  // namespace vexil::host
