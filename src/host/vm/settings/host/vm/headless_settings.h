#pragma once
// What a run on the virtual machine is asked for: plain data, which the
// command line fills without linking the machine.
#include <string>

#include "host/audio/music_settings.h"
#include "host/vm/virtual_machine_config.h"

namespace vexil::host {

struct HeadlessSettings {
    VirtualMachineConfig machine;
    // False: machine.keys is replaced by the default key script for the
    // tail, start tick and card.
    bool keysGiven = false;
    bool cardPresent = true;
    MusicSettings music;
    std::string wavPath;  // empty: no WAV file
    std::string captionsPath;  // empty: no WebVTT captions of the pages
    bool printFarewell = true;  // false: the console's text stays unprinted (a measuring pass)
};

}  // namespace vexil::host
