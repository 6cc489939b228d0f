/*
 * Draws the screen into an SDL window surface and sends out the whole window or only the rows the
 * scaler reports. Each call fetches the surface again; a change of size redoes the layout, which
 * also decides whether drawing goes straight to the surface or through a 32-bit copy.
 */
#include "surface_presenter.h"

#include "window_colours.h"
#include "host/pictures/picture_placement.h"

namespace vexil::host {

SurfacePresenter::~SurfacePresenter() {
    if (shadow_) SDL_FreeSurface(shadow_);
}

void SurfacePresenter::layOut() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    surfaceW_ = surface->w;
    surfaceH_ = surface->h;
    if (shadow_) {
        SDL_FreeSurface(shadow_);
        shadow_ = nullptr;
    }
    if (surface->format->BytesPerPixel != 4) {
        shadow_ = SDL_CreateRGBSurfaceWithFormat(0, surfaceW_, surfaceH_, 32, SDL_PIXELFORMAT_XRGB8888);
    }
    scaler_.configure(placePicture(surfaceW_, surfaceH_, scale_, aspect_), scale_, filter_);
}

bool SurfacePresenter::show(const ScreenPicture& picture, bool everything) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after a resize
    if (!surface || surface->w < 1 || surface->h < 1) return false;
    const bool full = everything || surface->w != surfaceW_ || surface->h != surfaceH_;
    if (full) layOut();
    SDL_Surface* target = shadow_ ? shadow_ : surface;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
    // Black for the borders, which the scaler leaves alone; it wipes the picture too, so draw()
    // gets `full` and writes all of it again.
    if (full) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    const auto& rows = scaler_.draw(picture, windowColours(picture.palette, target->format),
                                    static_cast<std::uint8_t*>(target->pixels), target->pitch, full);
    // Unlocked before the blits below, since SDL does not allow blitting a locked surface.
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (full) {
        if (shadow_) SDL_BlitSurface(shadow_, nullptr, surface, nullptr);
        SDL_UpdateWindowSurface(window_);
    } else if (!rows.empty()) {
        rects_.clear();
        for (const auto& span : rows) {
            // Rows 100 to 140 become a rectangle 40 high and as wide as the picture; the copy has
            // the window's size, so the same rectangle serves both surfaces.
            rects_.push_back({scaler_.picture().x, span.top, scaler_.picture().w, span.bottom - span.top});
            if (shadow_) SDL_BlitSurface(shadow_, &rects_.back(), surface, &rects_.back());
        }
        SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    }
    return true;
}

}  // namespace vexil::host
