#pragma once
// The window through SDL's accelerated renderer with vsync. Sharp scaling
// goes through an intermediate target texture: a whole-factor nearest
// upscale, then a linear scale to the drawable. The CRT look: the glow is
// made on the picture's texture, the scan lines are a second pass.
#include <SDL.h>

#include <memory>
#include <string>

#include <array>
#include <cstdint>

#include "host/desktop/desktop_settings.h"
#include "gpu_scanlines.h"
#include "presenter.h"

namespace vexil::host {

class GpuPresenter final : public Presenter {
public:
    // Null (with SDL's error set to why) when the window gets no renderer,
    // or, with `requireHardware`, when GL would run on a software rasteriser.
    static std::unique_ptr<GpuPresenter> create(SDL_Window* window, ScaleMode scale, AspectMode aspect,
                                                PictureFilter filter, bool requireHardware);
    ~GpuPresenter() override;
    GpuPresenter(const GpuPresenter&) = delete;
    GpuPresenter& operator=(const GpuPresenter&) = delete;

    bool show(const ScreenPicture& picture, bool everything) override;
    std::string name() const override;

private:
    GpuPresenter(ScaleMode scale, AspectMode aspect, PictureFilter filter)
        : scale_(scale), aspect_(aspect), filter_(filter) {}

    ScaleMode scale_;
    AspectMode aspect_;
    PictureFilter filter_;
    GpuScanLines scanLines_;
    std::array<std::uint32_t, kScreenWidth> plainRow_{};  // a row before its glow
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* screenTexture_ = nullptr;
    SDL_Texture* sharpTexture_ = nullptr;  // the whole-factor intermediate
    int sharpFactor_ = 0;
    std::string rendererName_;
    bool vsync_ = false;
};

}  // namespace vexil::host
