#pragma once
// What the desktop host is asked for: the command tail, the window's looks
// and the music. Plain data, so that the command line can fill it in a vexil
// built without the desktop.
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "host/audio/music_settings.h"
#include "host/pictures/picture_look.h"
#include "machine/command_tail.h"

namespace vexil::host {

// Which presentation path the window takes: auto picks the GPU renderer when
// there is a real GPU and the plain window surface otherwise.
enum class RenderPath { Auto, Gpu, Surface };

// The range of --volume and of the volume keys, in dB from the song's own level.
inline constexpr double kMinVolumeDb = -60.0;
inline constexpr double kMaxVolumeDb = 12.0;

struct WindowSettings {
    bool fullscreen = false;
    ScaleMode scale = ScaleMode::Sharp;
    AspectMode aspect = AspectMode::FourThree;
    RenderPath render = RenderPath::Auto;
    PictureFilter filter = PictureFilter::None;
    // The window's size and place when not in full screen; by default
    // 960 x 720, in the middle of the screen.
    std::optional<int> width, height, x, y;
};

// The intro as a screen saver: the running phase for as long as the saver
// runs, then an end at once with exit 0, without the closing phase, the end
// screen or the farewell, and no music unless asked for.
enum class SaverMode {
    Off,
    FullScreen,  // --screensaver: the whole screen; the first key, button or movement ends it
    InWindow,    // --window-id, --root: an XScreenSaver hack; takes no input, SIGTERM ends it
};

struct SaverSettings {
    SaverMode mode = SaverMode::Off;
    // InWindow: the X window to draw into; without one (--root), the one
    // XScreenSaver names in XSCREENSAVER_WINDOW, or else the root window.
    std::optional<std::uint64_t> window;
    bool sound = false;  // --sound: the music plays too
};

struct DesktopSettings {
    CommandTail tail;
    WindowSettings window;
    MusicSettings music;
    double volumeDb = 0.0;  // what is heard, from the song's own level
    bool pauseOnFocusLoss = false;
    bool rememberWindow = true;  // read and write the remembered window (--no-config: not)
    // The window's choices the command line named, by option name: they win
    // over what the window remembered.
    std::set<std::string, std::less<>> named;
    bool stats = false;  // refresh, present and audio figures on stderr at exit
    SaverSettings saver;
};

}  // namespace vexil::host
