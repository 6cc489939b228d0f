#pragma once
// What the desktop host is asked for: the command tail, the window's looks
// and the music. Plain data, so that the command line can fill it in a vexil
// built without the desktop.
#include "host/audio/music_settings.h"
#include "machine/command_tail.h"

namespace vexil::host {

// How the 320 x 200 picture fills the window.
enum class ScaleMode { Sharp, Nearest, Integer };
// 4:3: the picture is shown as on a 4:3 monitor (pixels 5:6); square: 1:1 pixels.
enum class AspectMode { FourThree, Square };
// Which presentation path the window takes: auto picks the GPU renderer when
// there is a real GPU and the plain window surface otherwise.
enum class RenderPath { Auto, Gpu, Surface };

struct WindowSettings {
    bool fullscreen = false;
    ScaleMode scale = ScaleMode::Sharp;
    AspectMode aspect = AspectMode::FourThree;
    RenderPath render = RenderPath::Auto;
};

struct DesktopSettings {
    CommandTail tail;
    WindowSettings window;
    MusicSettings music;
    bool stats = false;  // refresh, present and audio figures on stderr at exit
};

}  // namespace vexil::host
