#pragma once
// One way of putting the screen into the window: the GPU renderer or the
// plain window surface. The window picks one when it opens; a new path (a
// filter, another API) is one more implementation.
#include <string>

#include "screen_mailbox.h"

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

}  // namespace vexil::host
