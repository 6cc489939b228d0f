#pragma once
// The window through its plain surface, for machines without a GPU: the
// SoftwareScaler writes the picture into it in one pass, and only the rows
// that changed go out. A GL renderer on a software rasteriser costs many
// times more. The CRT look is drawn by the scaler as it goes.
#include <SDL.h>

#include <string>
#include <vector>

#include "host/desktop/desktop_settings.h"
#include "presenter.h"
#include "software_scaler.h"

namespace vexil::host {

class SurfacePresenter final : public Presenter {
public:
    SurfacePresenter(SDL_Window* window, ScaleMode scale, AspectMode aspect, PictureFilter filter)
        : window_(window), scale_(scale), aspect_(aspect), filter_(filter) {}
    ~SurfacePresenter() override;
    SurfacePresenter(const SurfacePresenter&) = delete;
    SurfacePresenter& operator=(const SurfacePresenter&) = delete;

    bool show(const ScreenPicture& picture, bool everything) override;
    std::string name() const override { return shadow_ ? "surface (converted)" : "surface"; }

private:
    void layOut();

    SDL_Window* window_;
    ScaleMode scale_;
    AspectMode aspect_;
    PictureFilter filter_;
    SDL_Surface* shadow_ = nullptr;  // 32-bit stand-in when the window's own is not
    SoftwareScaler scaler_;
    std::vector<SDL_Rect> rects_;
    int surfaceW_ = 0;
    int surfaceH_ = 0;
};

}  // namespace vexil::host
