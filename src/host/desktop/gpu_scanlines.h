#pragma once
// The CRT look's scan lines on the GPU path: a second pass over the picture
// with a one-texel-wide texture of the rows' weights (crt_pattern.h), one
// texel a drawable row, multiplied into what is there (SDL's "mod" blending).
// The glow is made with the picture's texture, on its 320 source pixels.
#include <SDL.h>

namespace vexil::host {

class GpuScanLines {
public:
    GpuScanLines() = default;
    GpuScanLines(const GpuScanLines&) = delete;
    GpuScanLines& operator=(const GpuScanLines&) = delete;
    ~GpuScanLines() { release(); }

    // Multiplies the weights over `target`; made anew when its height changes.
    void draw(SDL_Renderer* renderer, const SDL_Rect& target);
    void release();

private:
    SDL_Texture* texture_ = nullptr;
    int height_ = 0;
};

}  // namespace vexil::host
