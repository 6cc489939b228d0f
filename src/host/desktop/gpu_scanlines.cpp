/*
 * Darkens the picture row by row with a texture of weights, kept from one draw to the next and
 * rebuilt only when the target's height changes.
 */
#include "gpu_scanlines.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/pictures/crt_pattern.h"

namespace vexil::host {

void GpuScanLines::release() {
    if (texture_) SDL_DestroyTexture(texture_);
    // Cleared so that a second release, as from the destructor after GpuPresenter's own call, does
    // nothing.
    texture_ = nullptr;
    height_ = 0;
}

void GpuScanLines::draw(SDL_Renderer* renderer, const SDL_Rect& target) {
    if (target.h <= 0) return;
    if (target.h != height_) {
        release();
        texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, target.h);
        // release() left height_ at 0, so the next draw tries again.
        if (!texture_) return;
        // A weight of 256 is the texel 255: multiplied in, it leaves the pixel as it is.
        std::vector<std::uint32_t> texels;
        for (const std::uint16_t w : crtRowWeights(target.h)) {
            // A weight of 128 becomes the texel 0xFF808080, which about halves the pixels of its
            // row.
            const std::uint32_t grey = std::min<std::uint32_t>(w, 255);
            texels.push_back(0xFF000000u | grey << 16 | grey << 8 | grey);
        }
        // One texel a row makes the pitch 4 bytes; SDL reads target.h rows, so there must be that
        // many weights.
        SDL_UpdateTexture(texture_, nullptr, texels.data(), 4);
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_MOD);
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        height_ = target.h;
    }
    SDL_RenderCopy(renderer, texture_, nullptr, &target);
}

}  // namespace vexil::host
