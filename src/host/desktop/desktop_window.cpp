#include "host/desktop/desktop_window.h"

#include <stdexcept>

#include "host/desktop/gpu_presenter.h"
#include "host/desktop/surface_presenter.h"

namespace vexil::host {

namespace {

std::runtime_error sdlFailure(const std::string& what) { return std::runtime_error(what + ": " + SDL_GetError()); }

}  // namespace

DesktopWindow::DesktopWindow(const WindowSettings& settings) {
    // Without this SDL 2.26 builds the window surface on its GL renderer, which
    // costs a software rasteriser many times the plain surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("VEXIL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth, kDefaultHeight,
                               flags);
    if (!window_) throw sdlFailure("cannot open the window");
    SDL_SetWindowMinimumSize(window_, 160, 100);
    if (settings.render != RenderPath::Surface) {
        presenter_ = GpuPresenter::create(window_, settings.scale, settings.aspect, settings.render == RenderPath::Auto);
        if (!presenter_ && settings.render == RenderPath::Gpu) {
            const std::string why = SDL_GetError();
            SDL_DestroyWindow(window_);
            throw std::runtime_error("no GPU renderer for the window: " + why);
        }
    }
    if (!presenter_) presenter_ = std::make_unique<SurfacePresenter>(window_, settings.scale, settings.aspect);
    SDL_ShowWindow(window_);
}

DesktopWindow::~DesktopWindow() {
    presenter_.reset();
    SDL_DestroyWindow(window_);
}

void DesktopWindow::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    invalidated_ = true;
}

void DesktopWindow::show(const ScreenPicture& picture) {
    if (presenter_->show(picture, invalidated_)) invalidated_ = false;
}

}  // namespace vexil::host
