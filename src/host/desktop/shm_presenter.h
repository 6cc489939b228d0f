#pragma once
// The plain surface path without waiting for the X server: the scaler
// writes into an X shared-memory image of our own, on an X connection of our
// own, and the changed rows go out with XShmPutImage and a flush. SDL's own
// window surface waits in XSync for every update, a second wake-up of the
// display thread each refresh; here the server's note that it has read the
// image (its ShmCompletion event) is only looked for before the image is
// written again, a refresh later, when it has long come. The pixels are the
// scaler's, as on SDL's surface.
#include <SDL.h>

#include <memory>
#include <string>

#include "host/desktop/desktop_settings.h"
#include "host/desktop/presenter.h"
#include "host/desktop/software_scaler.h"

namespace vexil::host {

class ShmPresenter final : public Presenter {
public:
    // Null when the window is not on a local X server with the shared-memory
    // extension and a 32-bit true-colour visual: SDL's surface then.
    static std::unique_ptr<ShmPresenter> create(SDL_Window* window, ScaleMode scale, AspectMode aspect,
                                                PictureFilter filter);
    ~ShmPresenter() override;
    ShmPresenter(const ShmPresenter&) = delete;
    ShmPresenter& operator=(const ShmPresenter&) = delete;

    bool show(const ScreenPicture& picture, bool everything) override;
    std::string name() const override { return "surface (X shared memory)"; }

private:
    struct X;
    ShmPresenter(SDL_Window* window, ScaleMode scale, AspectMode aspect, PictureFilter filter, std::unique_ptr<X> x);
    bool makeImage(int w, int h);
    void dropImage();
    void awaitCompletion();

    SDL_Window* window_;
    ScaleMode scale_;
    AspectMode aspect_;
    PictureFilter filter_;
    std::unique_ptr<X> x_;
    SDL_PixelFormat* format_ = nullptr;
    SoftwareScaler scaler_;
};

}  // namespace vexil::host
