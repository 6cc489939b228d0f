#include "saver_input.h"

#include <cstdlib>

namespace vexil::host {

bool SaverInput::ends(const SDL_Event& event) const {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
            return true;
        case SDL_MOUSEMOTION: {
            // The event's own place is in the window's pixels, and its first
            // one may be only the pointer found inside the new window: the
            // desktop's place is the one that tells a movement.
            const SDL_Point now = pointer_();
            return std::abs(now.x - start_.x) > kPointerSlack || std::abs(now.y - start_.y) > kPointerSlack;
        }
        default:
            return false;
    }
}

}  // namespace vexil::host
