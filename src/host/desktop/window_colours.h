#pragma once
// The palette as the window's own 32-bit pixels, for the presenters that
// widen the screen themselves.
#include <SDL.h>

#include "software_scaler.h"

namespace vexil::host {

// The palette's colours as 32-bit pixels of `format`, or as ARGB8888 when
// there is no format.
ColourTable windowColours(const Palette& palette, const SDL_PixelFormat* format);

}  // namespace vexil::host
