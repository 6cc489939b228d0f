/*
 * Puts the 320 x 200 picture on the window through an SDL renderer. create() first asks, when told
 * to, whether a real GPU is there, then makes the renderer and the texture the picture is written
 * to. Each show() turns palette indices into colours in that texture, scales it onto the cleared
 * drawable, lays the scan lines over it if the CRT filter is on, and presents. The textures belong
 * to the renderer, which decides the order in which the destructor lets them go.
 */
#include "gpu_presenter.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/pictures/crt_pattern.h"
#include "window_colours.h"
#include "host/pictures/picture_placement.h"

namespace vexil::host {

namespace {

// Mesa's rasterisers without a GPU behind them.
bool isSoftwareGl(const char* renderer) {
    // No answer counts as software, so a probe that cannot read the name ends in a refusal.
    if (!renderer) return true;
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (std::strstr(renderer, name)) return true;
    }
    return false;
}

// The GL_RENDERER string of the context current on this thread.
const char* currentGlRenderer() {
    using GetString = const unsigned char* (*)(unsigned int);
    // Needs a current context: glHasHardware() calls this only after SDL_GL_CreateContext, which
    // makes the new one current.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    return getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
}

// A render node (Mesa, and NVIDIA with its DRM module) or NVIDIA's own device:
// without either, GL could only run on a software rasteriser, and loading it
// just to find that out costs a noticeable start-up.
bool hasGpuDevice() {
    std::error_code error;
    // With an error code given, a missing /dev/dri yields an empty range instead of throwing, and
    // the NVIDIA check below decides.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        // A prefix test: renderD128 matches, card0 does not.
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    }
    return std::filesystem::exists("/dev/nvidiactl", error);
}

// Whether GL on this display would run on a real GPU, asked of a hidden
// window before the real one is tied to it.
bool glHasHardware() {
    SDL_Window* probe =
        SDL_CreateWindow("VEXIL", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (!probe) return false;
    SDL_GLContext context = SDL_GL_CreateContext(probe);
    // The name has to be read before the context is deleted below.
    const bool hardware = context && !isSoftwareGl(currentGlRenderer());
    if (context) SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(probe);
    if (!hardware) SDL_SetError("only a software rasteriser");
    return hardware;
}

SDL_Rect toSdl(const PixelRect& r) { return {r.x, r.y, r.w, r.h}; }

}  // namespace

std::unique_ptr<GpuPresenter> GpuPresenter::create(SDL_Window* window, ScaleMode scale, AspectMode aspect,
                                                   PictureFilter filter, bool requireHardware) {
    // The cheap look at the device files comes first, so GL is not loaded where it could not run
    // on hardware. DesktopWindow asks for hardware only with RenderPath::Auto; with
    // RenderPath::Gpu both checks are skipped.
    if (requireHardware && !hasGpuDevice()) {
        SDL_SetError("no GPU device");
        return nullptr;
    }
    if (requireHardware && !glHasHardware()) return nullptr;
    // The constructor is private, hence no make_unique. From here on an early return destroys the
    // object, and its destructor frees whatever was made so far.
    std::unique_ptr<GpuPresenter> gpu(new GpuPresenter(scale, aspect, filter));
    gpu->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!gpu->renderer_) return nullptr;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(gpu->renderer_, &info);
    gpu->rendererName_ = info.name ? info.name : "?";
    // Vsync was only asked for; the flags say whether the renderer has it.
    gpu->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    gpu->screenTexture_ = SDL_CreateTexture(gpu->renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                            kScreenWidth, kScreenHeight);
    if (!gpu->screenTexture_) return nullptr;
    SDL_SetTextureScaleMode(gpu->screenTexture_, SDL_ScaleModeNearest);
    return gpu;
}

GpuPresenter::~GpuPresenter() {
    // Must come before SDL_DestroyRenderer, which frees the renderer's textures too: the member's
    // own destructor runs after this body and would otherwise destroy a texture already gone.
    scanLines_.release();
    if (sharpTexture_) SDL_DestroyTexture(sharpTexture_);
    if (screenTexture_) SDL_DestroyTexture(screenTexture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

std::string GpuPresenter::name() const { return "gpu (" + rendererName_ + (vsync_ ? ", vsync)" : ", no vsync)"); }

// Every show draws all of it: the renderer keeps nothing between presents.
bool GpuPresenter::show(const ScreenPicture& picture, bool) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);  // drawable pixels, so HiDPI stays sharp
    const Placement placement = placePicture(w, h, scale_, aspect_);

    void* pixels = nullptr;
    int pitch = 0;
    // If the lock fails, the texture is drawn below with what it already holds.
    if (SDL_LockTexture(screenTexture_, nullptr, &pixels, &pitch) == 0) {
        const ColourTable colours = windowColours(picture.palette, nullptr);
        const bool glow = filter_ == PictureFilter::Crt;
        for (int y = 0; y < kScreenHeight; ++y) {
            // The pitch is in bytes and may be more than 320 * 4 = 1280, so rows are stepped in
            // bytes.
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
            // With the glow on, the plain colours go to plainRow_ first and crtGlowRow takes them
            // from there, because locked texture memory is for writing only.
            std::uint32_t* wide = glow ? plainRow_.data() : row;
            const std::uint8_t* src = picture.pixels.data() + y * kScreenWidth;
            for (int x = 0; x < kScreenWidth; ++x) wide[x] = colours[src[x]];
            if (glow) crtGlowRow(plainRow_.data(), row, kScreenWidth);
        }
        SDL_UnlockTexture(screenTexture_);
    }

    const bool sharp = scale_ == ScaleMode::Sharp && SDL_RenderTargetSupported(renderer_);
    // Made anew only when the whole factor changes: a prescale of 3 gives a 960 x 600 texture. The
    // factor is noted even if the texture could not be made, so it is not tried again every frame;
    // the direct copy below serves until the factor changes.
    if (sharp && placement.prescale != sharpFactor_) {
        if (sharpTexture_) SDL_DestroyTexture(sharpTexture_);
        sharpTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                          kScreenWidth * placement.prescale, kScreenHeight * placement.prescale);
        if (sharpTexture_) SDL_SetTextureScaleMode(sharpTexture_, SDL_ScaleModeLinear);
        sharpFactor_ = placement.prescale;
    }
    // Black for whatever part of the drawable the picture leaves free.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect target = toSdl(placement.picture);
    if (sharp && sharpTexture_) {
        SDL_SetRenderTarget(renderer_, sharpTexture_);
        SDL_RenderCopy(renderer_, screenTexture_, nullptr, nullptr);
        // Back to the window before the second copy, or the texture would be drawn into itself.
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderCopy(renderer_, sharpTexture_, nullptr, &target);
    } else {
        SDL_RenderCopy(renderer_, screenTexture_, nullptr, &target);
    }
    // After the picture, since the weights multiply the pixels already drawn.
    if (filter_ == PictureFilter::Crt) scanLines_.draw(renderer_, target);
    SDL_RenderPresent(renderer_);
    return true;
}

}  // namespace vexil::host
