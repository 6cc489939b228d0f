#include "host/desktop/shm_presenter.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

#include "host/desktop/window_colours.h"
#include "host/pictures/picture_placement.h"

namespace vexil::host {

struct ShmPresenter::X {
    Display* display = nullptr;
    ::Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    int completionType = 0;
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
    bool pending = false;  // a put whose ShmCompletion has not been read yet
};

namespace {

// A server on another machine cannot attach our memory: it answers the
// attach with an error, which would otherwise end the program.
bool attachRefused = false;
int noteAttachRefused(Display*, XErrorEvent*) {
    attachRefused = true;
    return 0;
}

}  // namespace

std::unique_ptr<ShmPresenter> ShmPresenter::create(SDL_Window* window, ScaleMode scale, AspectMode aspect,
                                                   PictureFilter filter) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    auto x = std::make_unique<X>();
    x->display = XOpenDisplay(DisplayString(info.info.x11.display));
    if (!x->display) return nullptr;
    // The window's own visual, which SDL may have taken as DirectColor (for
    // gamma ramps, with a colormap that leaves the pixels as they are): the
    // pixels are the ones SDL's surface would hold.
    XWindowAttributes a{};
    const bool usable = XShmQueryExtension(x->display) && XGetWindowAttributes(x->display, info.info.x11.window, &a) &&
                        a.depth == 24 && (a.visual->c_class == TrueColor || a.visual->c_class == DirectColor) &&
                        a.visual->red_mask == 0xFF0000 &&
                        a.visual->green_mask == 0xFF00 && a.visual->blue_mask == 0xFF;
    if (!usable) {
        XCloseDisplay(x->display);
        return nullptr;
    }
    x->window = info.info.x11.window;
    x->visual = a.visual;
    x->depth = a.depth;
    x->completionType = XShmGetEventBase(x->display) + ShmCompletion;
    XGCValues values{};
    values.graphics_exposures = False;
    x->gc = XCreateGC(x->display, x->window, GCGraphicsExposures, &values);
    std::unique_ptr<ShmPresenter> presenter(new ShmPresenter(window, scale, aspect, filter, std::move(x)));
    // A first image shows whether the server takes our memory at all.
    if (!presenter->makeImage(1, 1)) return nullptr;
    return presenter;
}

ShmPresenter::ShmPresenter(SDL_Window* window, ScaleMode scale, AspectMode aspect, PictureFilter filter,
                           std::unique_ptr<X> x)
    : window_(window),
      scale_(scale),
      aspect_(aspect),
      filter_(filter),
      x_(std::move(x)),
      format_(SDL_AllocFormat(SDL_PIXELFORMAT_XRGB8888)) {}

ShmPresenter::~ShmPresenter() {
    dropImage();
    XFreeGC(x_->display, x_->gc);
    XCloseDisplay(x_->display);
    SDL_FreeFormat(format_);
}

bool ShmPresenter::makeImage(int w, int h) {
    dropImage();
    XShmSegmentInfo& segment = x_->segment;
    XImage* image = XShmCreateImage(x_->display, x_->visual, static_cast<unsigned>(x_->depth), ZPixmap, nullptr,
                                    &segment, static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (!image) return false;
    if (image->bits_per_pixel != 32) {
        XDestroyImage(image);
        return false;
    }
    segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(h),
                           IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(segment.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        return false;
    }
    image->data = segment.shmaddr;
    segment.readOnly = False;
    attachRefused = false;
    XErrorHandler previous = XSetErrorHandler(noteAttachRefused);
    XShmAttach(x_->display, &segment);
    XSync(x_->display, False);
    XSetErrorHandler(previous);
    // Marked for removal now: it goes when both sides have let go, even if we crash.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (attachRefused) {
        shmdt(segment.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    x_->image = image;
    return true;
}

void ShmPresenter::dropImage() {
    if (!x_->image) return;
    awaitCompletion();
    XShmDetach(x_->display, &x_->segment);
    XSync(x_->display, False);
    shmdt(x_->segment.shmaddr);
    x_->image->data = nullptr;
    XDestroyImage(x_->image);
    x_->image = nullptr;
}

// The server reads the image after the put returns: it is written again only
// once the server said it is done. A refresh after the put that note is
// there already, so this neither blocks nor wakes the thread.
void ShmPresenter::awaitCompletion() {
    XEvent event;
    while (x_->pending) {
        XNextEvent(x_->display, &event);
        if (event.type == x_->completionType) x_->pending = false;
    }
}

bool ShmPresenter::show(const ScreenPicture& picture, bool everything) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    if (w < 1 || h < 1) return false;
    bool full = everything;
    if (!x_->image || x_->image->width != w || x_->image->height != h) {
        if (!makeImage(w, h)) return false;
        scaler_.configure(placePicture(w, h, scale_, aspect_), scale_, filter_);
        full = true;
    }
    awaitCompletion();
    XImage& image = *x_->image;
    auto* pixels = reinterpret_cast<std::uint8_t*>(image.data);
    if (full) std::memset(pixels, 0, static_cast<std::size_t>(image.bytes_per_line) * static_cast<std::size_t>(h));
    const auto& rows = scaler_.draw(picture, windowColours(picture.palette, format_), pixels, image.bytes_per_line, full);
    // Only the last put asks for the note: the server does them in order.
    const auto put = [&](int left, int top, int width, int height, bool last) {
        XShmPutImage(x_->display, x_->window, x_->gc, &image, left, top, left, top, static_cast<unsigned>(width),
                     static_cast<unsigned>(height), last ? True : False);
    };
    if (full) {
        put(0, 0, w, h, true);
    } else {
        const PixelRect& at = scaler_.picture();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            put(at.x, rows[i].top, at.w, rows[i].bottom - rows[i].top, i + 1 == rows.size());
        }
    }
    if (full || !rows.empty()) {
        x_->pending = true;
        XFlush(x_->display);
    }
    return true;
}

}  // namespace vexil::host
