#include "host/desktop/desktop_window.h"

#include <glob.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "host/pictures/wide_palette.h"

namespace vexil::host {

namespace {

std::runtime_error sdlFailure(const std::string& what) { return std::runtime_error(what + ": " + SDL_GetError()); }

// Mesa's rasterisers without a GPU behind them.
bool isSoftwareGl(const char* renderer) {
    if (!renderer) return true;
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (std::strstr(renderer, name)) return true;
    }
    return false;
}

// The GL_RENDERER string of the context current on this thread.
const char* currentGlRenderer() {
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    return getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
}

ColourTable coloursFor(const Palette& palette, const SDL_PixelFormat* format) {
    const WidePalette wide = widenPalette(palette);
    ColourTable colours{};
    for (std::size_t reg = 0; reg < 256; ++reg) {
        const Uint8 r = wide[reg * 3];
        const Uint8 g = wide[reg * 3 + 1];
        const Uint8 b = wide[reg * 3 + 2];
        colours[reg] = format ? SDL_MapRGB(format, r, g, b)
                              : (0xFF000000u | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b);
    }
    return colours;
}

// A render node (Mesa, and NVIDIA with its DRM module) or NVIDIA's own device:
// without either, GL could only run on a software rasteriser, and loading it
// just to find that out costs a noticeable start-up.
bool hasGpuDevice() {
    glob_t found{};
    const bool renderNode = glob("/dev/dri/renderD*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    globfree(&found);
    return renderNode || access("/dev/nvidiactl", F_OK) == 0;
}

SDL_Rect toSdl(const PixelRect& r) { return {r.x, r.y, r.w, r.h}; }

}  // namespace

DesktopWindow::DesktopWindow(const WindowSettings& settings) : settings_(settings) {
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
        if (!createGpuRenderer(settings.render == RenderPath::Auto) && settings.render == RenderPath::Gpu) {
            const std::string why = SDL_GetError();
            SDL_DestroyWindow(window_);
            throw std::runtime_error("no GPU renderer for the window: " + why);
        }
    }
    SDL_ShowWindow(window_);
}

DesktopWindow::~DesktopWindow() {
    if (sharpTexture_) SDL_DestroyTexture(sharpTexture_);
    if (screenTexture_) SDL_DestroyTexture(screenTexture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (shadow_) SDL_FreeSurface(shadow_);
    SDL_DestroyWindow(window_);
}

bool DesktopWindow::createGpuRenderer(bool requireHardware) {
    if (requireHardware && !hasGpuDevice()) {
        SDL_SetError("no GPU device");
        return false;
    }
    if (requireHardware) {
        // Look at what GL would run on before the window is tied to it.
        SDL_Window* probe =
            SDL_CreateWindow("VEXIL", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
        if (!probe) return false;
        SDL_GLContext context = SDL_GL_CreateContext(probe);
        const bool hardware = context && !isSoftwareGl(currentGlRenderer());
        if (context) SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(probe);
        if (!hardware) {
            SDL_SetError("only a software rasteriser");
            return false;
        }
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) return false;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    rendererName_ = info.name ? info.name : "?";
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    screenTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                       kScreenHeight);
    if (!screenTexture_) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        return false;
    }
    SDL_SetTextureScaleMode(screenTexture_, SDL_ScaleModeNearest);
    return true;
}

std::string DesktopWindow::pathName() const {
    if (renderer_) return "gpu (" + rendererName_ + (vsync_ ? ", vsync)" : ", no vsync)");
    return shadow_ ? "surface (converted)" : "surface";
}

void DesktopWindow::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    invalidated_ = true;
}

void DesktopWindow::show(const ScreenPicture& picture) {
    if (renderer_) {
        showOnGpu(picture);
    } else {
        showOnSurface(picture);
    }
}

void DesktopWindow::showOnGpu(const ScreenPicture& picture) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);  // drawable pixels, so HiDPI stays sharp
    const Placement placement = placePicture(w, h, settings_.scale, settings_.aspect);

    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(screenTexture_, nullptr, &pixels, &pitch) == 0) {
        const ColourTable colours = coloursFor(picture.palette, nullptr);
        for (int y = 0; y < kScreenHeight; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
            const std::uint8_t* src = picture.pixels.data() + y * kScreenWidth;
            for (int x = 0; x < kScreenWidth; ++x) row[x] = colours[src[x]];
        }
        SDL_UnlockTexture(screenTexture_);
    }

    const bool sharp = settings_.scale == ScaleMode::Sharp && SDL_RenderTargetSupported(renderer_);
    if (sharp && placement.prescale != sharpFactor_) {
        if (sharpTexture_) SDL_DestroyTexture(sharpTexture_);
        sharpTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                          kScreenWidth * placement.prescale, kScreenHeight * placement.prescale);
        if (sharpTexture_) SDL_SetTextureScaleMode(sharpTexture_, SDL_ScaleModeLinear);
        sharpFactor_ = placement.prescale;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect target = toSdl(placement.picture);
    if (sharp && sharpTexture_) {
        SDL_SetRenderTarget(renderer_, sharpTexture_);
        SDL_RenderCopy(renderer_, screenTexture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderCopy(renderer_, sharpTexture_, nullptr, &target);
    } else {
        SDL_RenderCopy(renderer_, screenTexture_, nullptr, &target);
    }
    SDL_RenderPresent(renderer_);
    invalidated_ = false;
}

void DesktopWindow::layOutSurface() {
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
    scaler_.configure(placePicture(surfaceW_, surfaceH_, settings_.scale, settings_.aspect), settings_.scale);
}

void DesktopWindow::showOnSurface(const ScreenPicture& picture) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after a resize
    if (!surface) return;
    const bool full = invalidated_ || surface->w != surfaceW_ || surface->h != surfaceH_;
    if (full) layOutSurface();
    SDL_Surface* target = shadow_ ? shadow_ : surface;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    if (full) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    const auto& rows = scaler_.draw(picture, coloursFor(picture.palette, target->format),
                                    static_cast<std::uint8_t*>(target->pixels), target->pitch, full);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (full) {
        if (shadow_) SDL_BlitSurface(shadow_, nullptr, surface, nullptr);
        SDL_UpdateWindowSurface(window_);
    } else if (!rows.empty()) {
        rects_.clear();
        for (const auto& span : rows) {
            rects_.push_back({scaler_.picture().x, span.top, scaler_.picture().w, span.bottom - span.top});
            if (shadow_) SDL_BlitSurface(shadow_, &rects_.back(), surface, &rects_.back());
        }
        SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    }
    invalidated_ = false;
}

}  // namespace vexil::host
