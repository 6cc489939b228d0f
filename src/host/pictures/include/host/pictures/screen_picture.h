#pragma once
// Pictures of the screen as upscaled true-colour PNG files, as the video
// shows it, or with the CRT look: the F12 key of the desktop host and
// --screenshot-size.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "host/pictures/screen_upscale.h"

namespace vexil::host {

// Throws std::runtime_error when the encoder fails.
std::vector<std::uint8_t> encodeScreenPng(ScreenPixels screen, const Palette& palette, PictureSize size,
                                          PictureFilter filter = PictureFilter::None);

// "vexil-YYYYMMDD-HHMMSS.png" for the local time `when`.
std::string screenPictureName(std::time_t when);

// Saves the screen into `folder` under the name for `when`, with "-2", "-3"
// and so on before ".png" when a file of that name is there already (two
// presses in one second): an existing file is never replaced. Returns the
// path written; throws std::runtime_error naming it when it cannot.
std::string saveScreenPicture(ScreenPixels screen, const Palette& palette, const std::string& folder = ".",
                              PictureSize size = {}, std::time_t when = std::time(nullptr),
                              PictureFilter filter = PictureFilter::None);

}  // namespace vexil::host
