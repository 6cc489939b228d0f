#pragma once
// The window "VEXIL" that shows the mode 13h screen, through one of two
// presenters: with a real GPU, SDL's accelerated renderer with vsync; without
// one, the plain window surface.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "host/desktop/desktop_settings.h"
#include "host/desktop/presenter.h"
#include "host/desktop/window_memory.h"

namespace vexil::host {

class DesktopWindow {
public:
    static constexpr int kDefaultWidth = 960;
    static constexpr int kDefaultHeight = 720;

    // Throws std::runtime_error when the window cannot be made.
    explicit DesktopWindow(const WindowSettings& settings);
    // Draws into an X window of another program (an XScreenSaver hack's), on
    // its surface, and asks it for nothing but its size and exposures.
    DesktopWindow(const WindowSettings& settings, std::uint64_t foreignWindow);
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;
    ~DesktopWindow();

    // Draws the picture and puts it on the screen (waiting for vsync on the GPU path).
    void show(const ScreenPicture& picture);
    // The drawable changed size or lost its contents: the next show redraws it all.
    void invalidate() { invalidated_ = true; }
    void toggleFullscreen();
    // The title says so while the show is paused.
    void showPaused(bool paused) { SDL_SetWindowTitle(window_, paused ? "VEXIL (paused)" : "VEXIL"); }
    // Off the screen now: SDL would wait 100 ms for a window manager to take a
    // full-screen window out of full screen before closing it.
    void hideAtOnce();
    // What the next run's window starts from.
    WindowMemory remembered() const;

    Uint32 id() const { return SDL_GetWindowID(window_); }
    // "gpu (opengl)" or "surface", and whether vsync paces the presents.
    std::string pathName() const { return presenter_->name(); }

private:
    void choosePresenter();

    WindowSettings settings_;
    SDL_Window* window_ = nullptr;
    WindowMemory windowed_;  // the size and place before full screen
    std::unique_ptr<Presenter> presenter_;
    bool invalidated_ = true;
};

}  // namespace vexil::host
