#pragma once
// One way of putting the screen into the window: the GPU renderer or the
// plain window surface. The window picks one when it opens; a new path (a
// filter, another API) is one more implementation.
#include <SDL.h>

#include <string>

#include "screen_mailbox.h"
#include "software_scaler.h"

namespace vexil::host {

class Presenter {
public:
    virtual ~Presenter() = default;

    // Draws the picture and puts it on the screen. `everything`: the
    // drawable changed size or lost its contents, so all of it is drawn.
    // False when nothing could be drawn: the next show draws everything.
    virtual bool show(const ScreenPicture& picture, bool everything) = 0;
    // "gpu (opengl, vsync)", "surface" and the like.
    virtual std::string name() const = 0;
};

// The palette's colours as 32-bit pixels of `format`, or as ARGB8888 when
// there is no format.
ColourTable windowColours(const Palette& palette, const SDL_PixelFormat* format);

}  // namespace vexil::host
