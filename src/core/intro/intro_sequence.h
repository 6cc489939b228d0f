#pragma once
// The whole intro from its first instruction to its exit: one thread of
// control that walks through fixed phases and is the only caller of the
// effects, the typewriter and the palette.
#include "effects/plasma_band.h"
#include "effects/starfield.h"
#include "machine/machine_services.h"
#include "machine/music_player.h"
#include "picture/frame_buffer.h"
#include "picture/palette_table.h"
#include "text/typewriter.h"

namespace vexil {

class IntroSequence {
public:
    static constexpr int kFlashFrames = 64;
    // The band sinks one row a frame until it is gone.
    static constexpr int kClosingFrames = PlasmaBand::kFullHeight;

    IntroSequence(MachineServices& machine, MusicPlayer& music)
        : machine_(machine), music_(music), typewriter_(layer_, machine) {}

    // Runs to one of the two ends; both call exitToDos with 0 and return.
    void run();

private:
    void openingFlash();
    void setUp();
    void runningPhase();
    void closingPhase();
    void endScreen();
    void farewell();
    void noCardExit();

    MachineServices& machine_;
    MusicPlayer& music_;
    FrameBuffer frame_;
    TextLayer layer_;
    PaletteTable palette_;
    Starfield starfield_;
    PlasmaBand band_;
    Typewriter typewriter_;
};

}  // namespace vexil
