#include "host/desktop/desktop_run.h"

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "desktop_machine.h"
#include "desktop_music_player.h"
#include "desktop_window.h"
#include "display_loss.h"
#include "host_keys.h"
#include "saver_input.h"
#include "saver_window.h"
#include "window_memory.h"
#include "host/pictures/screen_picture.h"
#include "host/system/end_signals.h"
#include "host/system/printable_text.h"
#include "host/system/quiet_stderr.h"
#include "host/system/standard_output.h"
#include "intro/intro_sequence.h"

namespace vexil::host {

namespace {

struct DisplayStats {
    std::uint64_t presents = 0;
    MonotonicClock::Nanos opened{};
    MonotonicClock::Nanos closed{};
    std::string path = "none";
};

class DesktopHost {
public:
    // `memoryPath`: where the window is remembered when it closes; empty: nowhere.
    // `saverWindow`: the X window a hack draws into.
    DesktopHost(const DesktopSettings& settings, std::string memoryPath, std::uint64_t saverWindow = 0)
        : settings_(settings),
          memoryPath_(std::move(memoryPath)),
          saverWindow_(saverWindow),
          wakeEvent_(SDL_RegisterEvents(1)),
          machine_(settings.tail, clock_, BiosClock::localTimeSinceMidnight(), [this] { wake(); }),
          music_(settings.music, settings.volumeDb, settings.saver.mode == SaverMode::Off || settings.saver.sound),
          keys_(machine_, music_.level(), settings.pauseOnFocusLoss,
                {[this] {
                     if (window_) window_->toggleFullscreen();
                 },
                 [this] {
                     if (hasShown_) saveScreen();
                 },
                 [](const std::string& line) { std::fprintf(stderr, "vexil: %s\n", line.c_str()); },
                 [this](bool paused) {
                     if (window_) window_->showPaused(paused);
                 }}) {}

    int run();

private:
    void wake();
    void waitForWork();
    void handle(const SDL_Event& event);
    void syncWindow();
    void drawLatest(bool force);
    void printStats() const;
    void saveScreen() const;
    void closeWindow();
    void openWindow();
    bool isSaver() const { return settings_.saver.mode != SaverMode::Off; }
    void endSaver();
    // The close button or an end signal: a screen saver ends at once, the
    // intro hurries to its farewell.
    void requestEnd() {
        if (isSaver()) {
            endSaver();
        } else {
            machine_.hurry();
        }
    }

    const DesktopSettings& settings_;
    const std::string memoryPath_;
    const std::uint64_t saverWindow_;
    SystemMonotonicClock clock_;
    Uint32 wakeEvent_;
    std::atomic<bool> wakePending_{false};
    std::mutex wakeMutex_;
    std::condition_variable wakeSignal_;
    bool woken_ = false;
    bool waitingInSdl_ = false;  // the main thread waits in SDL: wake() must push an event

    DesktopMachine machine_;
    DesktopMusicPlayer music_;
    HostKeys keys_;
    std::unique_ptr<DesktopWindow> window_;
    std::optional<std::string> windowFailure_;
    ScreenPicture picture_;
    ScreenPicture shown_;
    std::uint64_t seenSerial_ = 0;
    bool hasShown_ = false;
    DisplayStats display_;
    std::optional<SaverInput> saverInput_;  // the full-screen saver's
    bool saverEnded_ = false;
};

void DesktopHost::wake() {
    bool pushEvent = false;
    {
        std::lock_guard lock(wakeMutex_);
        woken_ = true;
        pushEvent = waitingInSdl_;
    }
    wakeSignal_.notify_one();
    if (pushEvent && !wakePending_.exchange(true)) {
        SDL_Event event{};
        event.type = wakeEvent_;
        SDL_PushEvent(&event);
    }
}

void DesktopHost::handle(const SDL_Event& event) {
    if (event.type == wakeEvent_) {
        wakePending_.store(false);
        return;
    }
    if (saverInput_ && saverInput_->ends(event)) {
        endSaver();
        return;
    }
    switch (event.type) {
        case SDL_QUIT:
            requestEnd();
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) requestEnd();
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) keys_.focusLost();
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) keys_.focusGained();
            if (window_ && (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                            event.window.event == SDL_WINDOWEVENT_EXPOSED)) {
                window_->invalidate();
                drawLatest(true);
            }
            break;
        case SDL_KEYDOWN:
            if (!isSaver()) keys_.keyDown(event.key.keysym, event.key.repeat != 0);
            break;
        default:
            break;
    }
}

// While pictures come, one a refresh, the intro's own signal wakes this
// thread and the window's events are polled then: an event pushed through SDL
// would cost a message through the X server every refresh. When none has come
// for longer than a refresh (the end screen waiting for its key), SDL waits
// for the window's events, and wake() pushes one to end that wait.
void DesktopHost::waitForWork() {
    constexpr auto kQuiet = std::chrono::milliseconds(20);
    {
        std::unique_lock lock(wakeMutex_);
        if (wakeSignal_.wait_for(lock, kQuiet, [&] { return woken_; })) {
            woken_ = false;
            return;
        }
        waitingInSdl_ = true;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 50)) handle(event);
    std::lock_guard lock(wakeMutex_);
    waitingInSdl_ = false;
    woken_ = false;
}

// Opens the window when the intro switched to mode 13h, closes it at 03h.
void DesktopHost::syncWindow() {
    const bool wanted = machine_.wantsWindow();
    if (wanted && !window_ && !windowFailure_ && !saverEnded_) {
        try {
            openWindow();
            display_.path = window_->pathName();
            display_.opened = clock_.now();
            hasShown_ = false;
            drawLatest(true);
            machine_.windowReady(true);
        } catch (const std::exception& e) {
            windowFailure_ = e.what();
            machine_.hurry();
            machine_.windowReady(false);
        }
    } else if (!wanted && window_) {
        closeWindow();
    }
}

void DesktopHost::openWindow() {
    switch (settings_.saver.mode) {
        case SaverMode::Off:
            window_ = std::make_unique<DesktopWindow>(settings_.window);
            break;
        case SaverMode::FullScreen:
            window_ = std::make_unique<DesktopWindow>(settings_.window);
            SDL_ShowCursor(SDL_DISABLE);
            saverInput_.emplace([] {
                SDL_Point at{};
                SDL_GetGlobalMouseState(&at.x, &at.y);
                return at;
            });
            break;
        case SaverMode::InWindow:
            window_ = std::make_unique<DesktopWindow>(settings_.window, saverWindow_);
            endWhenSaverWindowGoes();
            break;
    }
}

// A screen saver ends at once: its window goes now, and the intro, hurried,
// runs to its end unseen in moments.
void DesktopHost::endSaver() {
    saverEnded_ = true;
    saverInput_.reset();
    if (window_ && settings_.saver.mode == SaverMode::FullScreen) window_->hideAtOnce();
    if (window_) closeWindow();
    machine_.hurry();
}

// The window as it was is kept for the next run.
void DesktopHost::closeWindow() {
    if (!memoryPath_.empty()) {
        try {
            saveWindowMemory(memoryPath_, window_->remembered());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vexil: the window is not remembered: %s\n", oneLine(e.what()).c_str());
        }
    }
    window_.reset();
    display_.closed = clock_.now();
}

void DesktopHost::drawLatest(bool force) {
    if (!window_) return;
    const bool fresh = machine_.screen().takeIfNewer(seenSerial_, picture_);
    if (!fresh && !force) return;
    if (!force && hasShown_ && picture_ == shown_) return;  // nothing on the screen would change
    window_->show(picture_);
    shown_ = picture_;
    hasShown_ = true;
    ++display_.presents;
}

int DesktopHost::run() {
    // The end signals (see installEndSignals) end the run the way the close
    // button does. Only this thread takes them: the intro's thread and SDL's
    // audio thread, started from here, block them.
    blockEndSignalsHere();
    auto intro = std::make_unique<IntroSequence>(machine_, music_);
    // An SDL thread, so that SDL's per-thread state (its error text) goes with it.
    struct IntroRun {
        IntroSequence* intro;
        DesktopMachine* machine;
    } introRun{intro.get(), &machine_};
    SDL_Thread* introThread = SDL_CreateThread(
        [](void* data) {
            auto* run = static_cast<IntroRun*>(data);
            run->intro->run();
            run->machine->introFinished();
            return 0;
        },
        "intro", &introRun);
    unblockEndSignalsHere();
    if (!introThread) {
        std::fprintf(stderr, "vexil: cannot start the intro's thread: %s\n", oneLine(SDL_GetError()).c_str());
        return 2;
    }

    while (!machine_.finished()) {
        if (endSignalled()) requestEnd();
        syncWindow();
        if (window_) {
            waitForWork();
            SDL_Event event;
            while (SDL_PollEvent(&event)) handle(event);
            drawLatest(false);
        } else {
            std::unique_lock lock(wakeMutex_);
            wakeSignal_.wait_for(lock, std::chrono::milliseconds(50), [&] { return woken_; });
            woken_ = false;
        }
    }
    SDL_WaitThread(introThread, nullptr);
    music_.shutDown();
    if (window_) closeWindow();
    if (windowFailure_) {
        std::fprintf(stderr, "vexil: %s; --headless runs the intro without a display\n", oneLine(*windowFailure_).c_str());
        return 2;
    }
    if (settings_.stats) printStats();
    if (isSaver()) return 0;  // no farewell from a screen saver
    writeStandardOutput(machine_.console().screenText());
    return machine_.exitCode();
}

// F12: the screen as it stands, upscaled, into the current folder, with the
// window's look.
void DesktopHost::saveScreen() const {
    try {
        const std::string path =
            saveScreenPicture(shown_.pixels, shown_.palette, ".", {}, std::time(nullptr), settings_.window.filter);
        std::fprintf(stderr, "vexil: saved %s\n", printable(path).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vexil: %s\n", oneLine(e.what()).c_str());
    }
}

void DesktopHost::printStats() const {
    const RefreshStats refresh = machine_.refreshStats();
    const SoundStats sound = music_.stats();
    const double shownFor = std::chrono::duration<double>(display_.closed - display_.opened).count();
    std::fprintf(stderr,
                 "vexil: stats: %llu refreshes, %.3f refreshes/s; %llu presents, %.2f presents/s; path %s; "
                 "audio %s %d Hz x %d frames, %llu callbacks, %llu underruns\n",
                 static_cast<unsigned long long>(refresh.refreshes), refresh.perSecond(),
                 static_cast<unsigned long long>(display_.presents),
                 shownFor > 0 ? static_cast<double>(display_.presents) / shownFor : 0.0, display_.path.c_str(),
                 sound.open ? "open" : "none", sound.sampleRate, sound.bufferFrames,
                 static_cast<unsigned long long>(sound.callbacks), static_cast<unsigned long long>(sound.underruns));
}

// SDL falls back on drivers that draw into memory only; they count as a
// display only when asked for by name.
bool showsNothing(const char* driver) {
    const std::string name = driver ? driver : "";
    if (name != "offscreen" && name != "dummy") return false;
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    return !wanted || name != wanted;
}

// The full-screen saver covers the display the pointer is on.
void placeOnPointersDisplay(WindowSettings& window) {
    SDL_Point pointer{};
    SDL_GetGlobalMouseState(&pointer.x, &pointer.y);
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&pointer, &bounds)) {
            window.x = bounds.x;
            window.y = bounds.y;
            // The display's size too: without a window manager to make it full
            // screen, the window covers the display all the same.
            window.width = bounds.w;
            window.height = bounds.h;
            return;
        }
    }
}

}  // namespace

int runDesktop(const DesktopSettings& commandLine) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::string failure;
    {
        QuietStderr quiet;
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            failure = SDL_GetError();
        } else if (showsNothing(SDL_GetCurrentVideoDriver())) {
            failure = "no X11, Wayland or KMS/DRM display found";
            SDL_Quit();
        }
    }
    if (!failure.empty()) {
        std::fprintf(stderr, "vexil: no display available (%s); --headless runs the intro without one\n",
                     oneLine(failure).c_str());
        return 2;
    }
    if (std::string(SDL_GetCurrentVideoDriver()) == "x11") reportLostDisplay();
    // What the window remembers, where the command line leaves it open.
    DesktopSettings settings = commandLine;
    const std::string memoryPath = settings.rememberWindow ? windowMemoryPath() : std::string();
    if (!memoryPath.empty()) {
        const LoadedMemory loaded = loadWindowMemory(memoryPath);
        if (!loaded.problem.empty()) {
            std::fprintf(stderr, "vexil: ignoring %s: %s\n", printable(memoryPath).c_str(), oneLine(loaded.problem).c_str());
        }
        applyWindowMemory(loaded.memory, settings);
    }
    if (settings.saver.mode == SaverMode::FullScreen) placeOnPointersDisplay(settings.window);
    std::uint64_t saverWindow = 0;
    if (settings.saver.mode == SaverMode::InWindow) {
        try {
            saverWindow = findSaverWindow(settings.saver, SDL_getenv("XSCREENSAVER_WINDOW"));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vexil: %s\n", oneLine(e.what()).c_str());
            SDL_Quit();
            return 2;
        }
    }
    int code = 0;
    {
        auto host = std::make_unique<DesktopHost>(settings, memoryPath, saverWindow);
        code = host->run();
    }
    SDL_Quit();
    return code;
}

}  // namespace vexil::host
