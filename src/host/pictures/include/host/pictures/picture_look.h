#pragma once
// How a picture of the 320 x 200 screen is laid out and what it looks like:
// the choices the window, F12's pictures, the screenshot and the video share.

namespace vexil::host {

// How the 320 x 200 picture fills the window.
enum class ScaleMode { Sharp, Nearest, Integer };
// 4:3: the picture is shown as on a 4:3 monitor (pixels 5:6); square: 1:1 pixels.
enum class AspectMode { FourThree, Square };
// What the picture looks like: as it is, or as a VGA monitor drew it, in
// scan lines (crt_pattern.h).
enum class PictureFilter { None, Crt };

}  // namespace vexil::host
