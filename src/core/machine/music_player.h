#pragma once
// The intro's view of the music replay kit: four operations and the module it
// plays. States: idle (at load and after stop), playing (after start), fading
// (after fadeOut, until stop).
#include "machine/music_module.h"

namespace vexil {

class MusicPlayer {
public:
    virtual ~MusicPlayer() = default;
    // Found or not found; called only while idle.
    virtual bool detect() = 0;
    // From any state: stops a playing song first, then plays from position 0,
    // row 0, looping for ever. The module must stay in place until stop.
    virtual void start(MusicModule module, bool playInTick, bool chainTick) = 0;
    // Returns at once; from then on each tick lowers the volume one step.
    virtual void fadeOut() = 0;
    // Only while playing or fading: silence at once, then idle.
    virtual void stop() = 0;
};

}  // namespace vexil
