#pragma once
// The window "VEXIL" that shows the mode 13h screen. Two presentation paths:
// with a real GPU, SDL's accelerated renderer with vsync (sharp scaling through
// an intermediate target texture); without one, the plain window surface,
// written in one pass by the SoftwareScaler, since a GL renderer on a software
// rasteriser costs many times more.
#include <SDL.h>

#include <string>
#include <vector>

#include "host/desktop/desktop_settings.h"
#include "host/desktop/software_scaler.h"

namespace vexil::host {

class DesktopWindow {
public:
    static constexpr int kDefaultWidth = 960;
    static constexpr int kDefaultHeight = 720;

    // Throws std::runtime_error when the window cannot be made.
    explicit DesktopWindow(const WindowSettings& settings);
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;
    ~DesktopWindow();

    // Draws the picture and puts it on the screen (waiting for vsync on the GPU path).
    void show(const ScreenPicture& picture);
    // The drawable changed size or lost its contents: the next show redraws it all.
    void invalidate() { invalidated_ = true; }
    void toggleFullscreen();

    Uint32 id() const { return SDL_GetWindowID(window_); }
    // "gpu (opengl)" or "surface", and whether vsync paces the presents.
    std::string pathName() const;

private:
    void showOnGpu(const ScreenPicture& picture);
    void showOnSurface(const ScreenPicture& picture);
    bool createGpuRenderer(bool requireHardware);
    void layOutSurface();

    WindowSettings settings_;
    SDL_Window* window_ = nullptr;
    bool invalidated_ = true;

    // GPU path
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* screenTexture_ = nullptr;
    SDL_Texture* sharpTexture_ = nullptr;  // the whole-factor intermediate
    int sharpFactor_ = 0;
    std::string rendererName_;
    bool vsync_ = false;

    // surface path
    SDL_Surface* shadow_ = nullptr;  // 32-bit stand-in when the window's own is not
    SoftwareScaler scaler_;
    std::vector<SDL_Rect> rects_;
    int surfaceW_ = 0;
    int surfaceH_ = 0;
};

}  // namespace vexil::host
