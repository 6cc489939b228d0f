#pragma once
// What ends the full-screen saver: a key, a mouse button or wheel, a touch, or
// the pointer moved further than a few pixels from where it stood when the
// saver began, so that a knock on the desk does not end it.
#include <SDL.h>

#include <functional>

namespace vexil::host {

class SaverInput {
public:
    // As far as XScreenSaver's own pointer hysteresis.
    static constexpr int kPointerSlack = 10;

    // `pointer`: where the pointer stands on the desktop now.
    explicit SaverInput(std::function<SDL_Point()> pointer) : pointer_(std::move(pointer)), start_(pointer_()) {}

    bool ends(const SDL_Event& event) const;

private:
    std::function<SDL_Point()> pointer_;
    SDL_Point start_;
};

}  // namespace vexil::host
