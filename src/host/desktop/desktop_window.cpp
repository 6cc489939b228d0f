#include "host/desktop/desktop_window.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "host/desktop/gpu_presenter.h"
#include "host/desktop/surface_presenter.h"
#include "host/pictures/app_icon.h"

// Xlib's macros (None, Status) after everything else.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace vexil::host {

namespace {

// Call it straight after the SDL call that failed, since a later SDL call may replace the error
// text.
std::runtime_error sdlFailure(const std::string& what) { return std::runtime_error(what + ": " + SDL_GetError()); }

// A remembered place is used only while some of the window would be on a
// display: the displays may have changed since.
bool onSomeDisplay(int x, int y, int w, int h) {
    const SDL_Rect window{x, y, w, h};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        // An overlap of at least 64 x 64 on one display counts. A 960-wide window at x = 1900 on a
        // lone 1920-wide display shows 20 columns, so its place is refused.
        SDL_Rect bounds{};
        SDL_Rect overlap{};
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_IntersectRect(&window, &bounds, &overlap) &&
            overlap.w >= 64 && overlap.h >= 64) {
            return true;
        }
    }
    return false;
}

// A remembered size no bigger than the usable part of the display the window
// goes on (the one under its remembered place, else the first): a file may say
// 16384x16384, or the window may have been on a larger display.
void fitToDisplay(int& w, int& h, const WindowSettings& settings) {
    int display = 0;
    if (settings.x && settings.y) {
        const SDL_Point corner{*settings.x, *settings.y};
        display = std::max(SDL_GetPointDisplayIndex(&corner), 0);
    }
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    w = std::min(w, std::max(usable.w, kMinRememberedWidth));
    h = std::min(h, std::max(usable.h, kMinRememberedHeight));
}

// The icon the desktop entry names, for the title bar and the task list.
void setWindowIcon(SDL_Window* window) {
    constexpr int kSize = 48;
    std::vector<std::uint8_t> pixels = drawAppIcon(kSize);
    // The surface borrows the vector's memory instead of copying it, so pixels must outlive icon.
    // A row is 48 * 4 = 192 bytes.
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kSize, kSize, 32, kSize * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;  // a window without its icon is still the window
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// Without this SDL 2.26 builds the window surface on its GL renderer, which
// costs a software rasteriser many times the plain surface.
void plainSurface() { SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); }

}  // namespace

DesktopWindow::DesktopWindow(const WindowSettings& settings) : settings_(settings) {
    plainSurface();
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int w = settings.width.value_or(kDefaultWidth);
    int h = settings.height.value_or(kDefaultHeight);
    fitToDisplay(w, h, settings);
    const bool placed = settings.x && settings.y && onSomeDisplay(*settings.x, *settings.y, w, h);
    window_ = SDL_CreateWindow("VEXIL", placed ? *settings.x : SDL_WINDOWPOS_CENTERED,
                               placed ? *settings.y : SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) throw sdlFailure("cannot open the window");
    windowed_.width = w;
    windowed_.height = h;
    if (placed) {
        windowed_.x = settings.x;
        windowed_.y = settings.y;
    }
    SDL_SetWindowMinimumSize(window_, 160, 100);
    setWindowIcon(window_);
    choosePresenter();
    SDL_ShowWindow(window_);
}

DesktopWindow::DesktopWindow(const WindowSettings& settings, std::uint64_t foreignWindow) : settings_(settings) {
    // SDL's renderers would make the window anew for their own visual, which
    // cannot be done to another program's window.
    settings_.render = RenderPath::Surface;
    plainSurface();
    window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(foreignWindow)));
    if (!window_) throw sdlFailure("cannot draw into the given window");
    // SDL asks a window it did not make for no events at all; its size
    // changes and exposures are all this one needs, and its owner may take
    // the keys and buttons. Asked for on SDL's own connection, whose events
    // SDL reads.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        XSelectInput(info.info.x11.display, info.info.x11.window, StructureNotifyMask | ExposureMask);
    }
    choosePresenter();
}

void DesktopWindow::hideAtOnce() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        XUnmapWindow(info.info.x11.display, info.info.x11.window);
        XSync(info.info.x11.display, False);
    }
}

void DesktopWindow::choosePresenter() {
    if (settings_.render != RenderPath::Surface) {
        presenter_ = GpuPresenter::create(window_, settings_.scale, settings_.aspect, settings_.filter,
                                          settings_.render == RenderPath::Auto);
        if (!presenter_ && settings_.render == RenderPath::Gpu) {
            const std::string why = SDL_GetError();
            SDL_DestroyWindow(window_);
            throw std::runtime_error("no GPU renderer for the window: " + why);
        }
    }
    if (!presenter_) {
        presenter_ = std::make_unique<SurfacePresenter>(window_, settings_.scale, settings_.aspect, settings_.filter);
    }
}

DesktopWindow::~DesktopWindow() {
    // The presenter draws on the window, so it goes first.
    presenter_.reset();
    SDL_DestroyWindow(window_);
}

WindowMemory DesktopWindow::remembered() const {
    WindowMemory memory = windowed_;
    memory.fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    // In full screen the size and place stay those saved in windowed_.
    if (!*memory.fullscreen) {
        int w = 0, h = 0, x = 0, y = 0;
        SDL_GetWindowSize(window_, &w, &h);
        SDL_GetWindowPosition(window_, &x, &y);
        memory.width = std::clamp(w, kMinRememberedWidth, kMaxRememberedSide);
        memory.height = std::clamp(h, kMinRememberedHeight, kMaxRememberedSide);
        memory.x = x;
        memory.y = y;
    }
    memory.scale = settings_.scale;
    memory.aspect = settings_.aspect;
    memory.filter = settings_.filter;
    return memory;
}

void DesktopWindow::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) windowed_ = remembered();
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (full) {
        // Without a window manager the X window never grew, and nothing tells
        // SDL it is still its old size: SDL would go on taking it for the
        // screen's. Asking for the size before full screen makes it so with
        // or without one, and SDL then knows the size the window has.
        SDL_SetWindowSize(window_, windowed_.width.value_or(kDefaultWidth), windowed_.height.value_or(kDefaultHeight));
    }
    invalidated_ = true;
}

void DesktopWindow::show(const ScreenPicture& picture) {
    // A presenter that returns false leaves the flag set, so the next show asks for a full redraw
    // again.
    if (presenter_->show(picture, invalidated_)) invalidated_ = false;
}

}  // namespace vexil::host
