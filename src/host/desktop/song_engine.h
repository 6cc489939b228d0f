#pragma once
#include "host/desktop/desktop_music_player.h"

namespace vexil::host {

// The song engine the desktop plays the intro's music with.
SongEngine makeSongEngine(int sampleRate, bool outputFound);

}  // namespace vexil::host
