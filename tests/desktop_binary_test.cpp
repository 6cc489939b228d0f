// The desktop host end to end: vexil in a real window on an Xvfb server of
// the test's own, SDL's dummy audio driver for sound, keys typed through
// XTEST (xdotool) and the close button pressed as a window manager does.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/pictures/app_icon.h"
#include "png_decode.h"
#include "test_support.h"

// Xlib's macros (None, Bool, Status) would clash with GoogleTest's names: after it.
#include "x_display.h"
#include <X11/Xutil.h>

namespace {

using namespace vexil::testing;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kFarewell = "Call Quenmordale BBS [031]555-0147\nSysop:Drimsa\nCoded by: Vesko Corvane\n";

// The window's _NET_WM_ICON: width, height, then ARGB pixels (one a long).
std::vector<unsigned long> windowIcon(Display* d, Window window) {
    const Atom property = XInternAtom(d, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> icon;
    if (XGetWindowProperty(d, window, property, 0, 1 << 20, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32) {
        // 32 bits in each long, which may come sign-extended.
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i) icon.push_back(longs[i] & 0xFFFFFFFFul);
    }
    if (data) XFree(data);
    return icon;
}

// The icon as drawn for the package, in the property's layout.
std::vector<unsigned long> packageIcon(int size) {
    const auto rgba = vexil::host::drawAppIcon(size);
    std::vector<unsigned long> icon = {static_cast<unsigned long>(size), static_cast<unsigned long>(size)};
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        icon.push_back(static_cast<unsigned long>(rgba[i + 3]) << 24 | static_cast<unsigned long>(rgba[i]) << 16 |
                       static_cast<unsigned long>(rgba[i + 1]) << 8 | rgba[i + 2]);
    }
    return icon;
}

// Keystrokes through XTEST, to the window that has the focus, by xdotool's names.
void typeKeys(const XServer& x, Window window, const std::string& keys) {
    const std::string command = "DISPLAY=" + x.name() + " xdotool windowfocus " + std::to_string(window) +
                                " key " + keys + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

void typeKey(const XServer& x, Window window) { typeKeys(x, window, "space"); }

// What a window manager sends when the close button is pressed.
void pressCloseButton(Display* d, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &event);
    XFlush(d);
}

// The PNG that F12 saved into the folder, waited for up to 5 s; empty if none.
std::string savedPicture(const std::string& folder) {
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(50ms);
        if (DIR* dir = opendir(folder.c_str())) {
            std::string picture;
            while (const dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name.size() > 4 && name.ends_with(".png")) picture = folder + "/" + name;
            }
            closedir(dir);
            if (!picture.empty()) return picture;
        }
    }
    return "";
}

class DesktopBinary : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(x_.display(), nullptr) << "Xvfb did not start";
        static int counter = 0;
        base_ = vexil::testing::tempPath("desktop" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        // A config folder of the test's own: the real home's is never read or written.
        config_ = base_ + "-config";
        std::error_code gone;
        std::filesystem::remove_all(config_, gone);
    }

    // A run that an assertion leaves behind is ended here.
    void TearDown() override {
        children_.endAll();
        std::error_code gone;
        std::filesystem::remove_all(config_, gone);
    }

    pid_t start(const std::vector<std::string>& args, const std::string& audioDriver = "dummy",
                const std::vector<std::string>& moreEnvironment = {}) {
        std::vector<std::string> argv = {VEXIL_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env = {"DISPLAY=" + x_.name(), "SDL_AUDIODRIVER=" + audioDriver, "SDL_VIDEODRIVER=x11",
                                        "XDG_CONFIG_HOME=" + config_, kLeakFilter};
        env.insert(env.end(), moreEnvironment.begin(), moreEnvironment.end());
        return track(spawn(argv, env, base_ + ".out", base_ + ".err"));
    }
    pid_t track(pid_t pid) { return children_.track(pid); }
    std::optional<int> finish(pid_t pid, std::chrono::milliseconds timeout) { return children_.finish(pid, timeout); }
    std::string out() const { return vexil::testing::readFile(base_ + ".out"); }
    // vexil's own lines on stderr, without what a sanitizer build adds.
    std::string vexilLines() const { return vexil::testing::vexilLinesOf(err()); }
    std::string configFile() const { return config_ + "/vexil/vexil.conf"; }
    void writeConfig(const std::string& text) const {
        std::filesystem::create_directories(config_ + "/vexil");
        FILE* f = std::fopen(configFile().c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    std::string err() const { return vexil::testing::readFile(base_ + ".err"); }

    XServer x_;
    std::string base_;
    std::string config_;
    Children children_;
};

TEST_F(DesktopBinary, RunsTheIntroInAWindowFromFirstKeyToFarewell) {
    const pid_t pid = start({});
    const Window window = findWindow(x_.display(), "VEXIL", 10s);
    ASSERT_NE(window, 0u) << err();
    EXPECT_EQ(windowIcon(x_.display(), window), packageIcon(48)) << "the icon the desktop entry names";
    std::this_thread::sleep_for(3s);  // flash, then two seconds of the running phase

    const Screenshot running = grab(x_.display(), window);
    ASSERT_EQ(running.w, 960);
    ASSERT_EQ(running.h, 720);
    // 4:3 fills the 960 x 720 window: the band's 80 rows are its bottom 288,
    // down to the last row (square pixels would leave black bars).
    EXPECT_GT(running.rowsMostly(440, 720, bandBlue), 0.35);  // the plasma has its dark stripes
    EXPECT_GT(running.rowsMostly(704, 720, bandBlue), 0.5);
    EXPECT_EQ(running.rowsMostly(0, 420, bandBlue), 0.0);
    EXPECT_GT(running.share(0, 420, grey), 0.0002);  // stars and the page being typed

    typeKey(x_, window);
    std::this_thread::sleep_for(2s);  // the closing phase's 80 frames, then the end screen
    const Screenshot end = grab(x_.display(), window);
    ASSERT_EQ(end.w, 960);
    EXPECT_GT(end.share(0, 720, [](const Rgb& p) { return !dark(p); }), 0.002);  // the credits
    EXPECT_EQ(end.rowsMostly(432, 720, bandBlue), 0.0);                            // the band is gone

    typeKey(x_, window);
    const auto code = finish(pid, 5s);
    ASSERT_TRUE(code.has_value()) << "still running after the last key";
    EXPECT_EQ(*code, 0) << err();
    EXPECT_EQ(out(), kFarewell);
}

// The close button, or any of the signals that press it.
TEST_F(DesktopBinary, CloseButtonOrAnEndSignalEndsTheRunningPhaseWithinASecond) {
    for (const int viaSignal : {0, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) {
        const std::string how = viaSignal ? strsignal(viaSignal) : "close button";
        const pid_t pid = start({"N"});
        const Window window = findWindow(x_.display(), "VEXIL", 10s);
        ASSERT_NE(window, 0u) << err();
        std::this_thread::sleep_for(2s);
        const auto pressed = Clock::now();
        if (viaSignal) {
            kill(pid, viaSignal);
        } else {
            pressCloseButton(x_.display(), window);
        }
        const auto code = finish(pid, 3s);
        const auto took = Clock::now() - pressed;
        ASSERT_TRUE(code.has_value()) << how;
        EXPECT_EQ(*code, 0) << how << ": " << err();
        EXPECT_LT(took, 1s) << how;
        EXPECT_EQ(out(), kFarewell) << how;
    }
}

// The X server going away mid-run: one line, exit 2, not Xlib's own exit 1.
TEST_F(DesktopBinary, LosingTheDisplayEndsTheRunWithOneLine) {
    auto server = std::make_unique<XServer>();
    ASSERT_NE(server->display(), nullptr);
    std::vector<std::string> argv = {VEXIL_BINARY, "N"};
    const pid_t pid = track(spawn(argv, {"DISPLAY=" + server->name(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11",
                                         kLeakFilter},
                                  base_ + ".out", base_ + ".err"));
    ASSERT_NE(findWindow(server->display(), "VEXIL", 10s), 0u) << err();
    std::this_thread::sleep_for(500ms);
    server.reset();
    const auto code = finish(pid, 5s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 2);
    EXPECT_EQ(err(), "vexil: lost the connection to the display\n");
    EXPECT_EQ(out(), "");
}

// The other phases the close button can meet: the opening flash, and the end
// screen while the farewell waits for its second key.
TEST_F(DesktopBinary, CloseButtonEndsTheFlashAndTheFarewellWithinASecond) {
    for (const bool atEndScreen : {false, true}) {
        const char* phase = atEndScreen ? "end screen" : "flash";
        const pid_t pid = start({"N"});
        const Window window = findWindow(x_.display(), "VEXIL", 10s);
        ASSERT_NE(window, 0u) << err();
        if (atEndScreen) {
            std::this_thread::sleep_for(1500ms);
            typeKey(x_, window);
            std::this_thread::sleep_for(2s);  // closing phase, then the end screen stands
        } else {
            std::this_thread::sleep_for(300ms);  // the flash takes 64 refreshes, 0.9 s
        }
        const auto pressed = Clock::now();
        pressCloseButton(x_.display(), window);
        const auto code = finish(pid, 3s);
        const auto took = Clock::now() - pressed;
        ASSERT_TRUE(code.has_value()) << phase;
        EXPECT_EQ(*code, 0) << phase << ": " << err();
        EXPECT_LT(took, 1s) << phase;
        EXPECT_EQ(out(), kFarewell) << phase;
    }
}

TEST_F(DesktopBinary, WithoutAudioOutputTellsOfTheMissingCardAndOpensNoWindow) {
    Display* d = x_.display();
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, True);
    const pid_t pid = start({}, "no-such-driver");
    const auto code = finish(pid, 10s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << err();
    EXPECT_NE(out().find("Oeps, no adlib compatible sound card found"), std::string::npos) << out();
    EXPECT_NE(out().find("type: VEXIL N   to scip sounddetection."), std::string::npos) << out();
    XSync(d, False);
    int mapped = 0;
    while (XPending(d)) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == MapNotify) ++mapped;
    }
    EXPECT_EQ(mapped, 0);
}

TEST_F(DesktopBinary, WithoutADisplaySaysSoAndPointsToHeadless) {
    const pid_t pid = track(spawn({VEXIL_BINARY, "N"},
                                  {"-DISPLAY", "-WAYLAND_DISPLAY", "-SDL_VIDEODRIVER", "SDL_AUDIODRIVER=dummy",
                                   "XDG_CONFIG_HOME=" + config_, kLeakFilter},
                                  base_ + ".out", base_ + ".err"));
    const auto code = finish(pid, 10s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 2);
    const std::string e = err();
    EXPECT_EQ(e.rfind("vexil: ", 0), 0u) << e;
    EXPECT_NE(e.find("--headless"), std::string::npos) << e;
    EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
    EXPECT_EQ(out(), "");
}

struct Geometry {
    int x, y, w, h;
    bool operator==(const Geometry&) const = default;
};

std::string titleOf(Display* d, Window window) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(d, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

Geometry geometryOf(Display* d, Window window) {
    XWindowAttributes a{};
    XGetWindowAttributes(d, window, &a);
    return {a.x, a.y, a.width, a.height};
}

TEST_F(DesktopBinary, TheWindowIsRememberedAndTheCommandLineWins) {
    writeConfig("# from an earlier run\nwidth = 640\nheight = 480\nx = 100\ny = 50\nscale = nearest\nfilter = crt\n");
    const pid_t pid = start({"N", "--aspect=square"});
    const Window window = findWindow(x_.display(), "VEXIL", 10s);
    ASSERT_NE(window, 0u) << err();
    EXPECT_EQ(geometryOf(x_.display(), window), (Geometry{100, 50, 640, 480}));
    std::this_thread::sleep_for(500ms);
    pressCloseButton(x_.display(), window);
    const auto code = finish(pid, 5s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << err();
    EXPECT_EQ(vexilLines(), "");
    // Written when the window closed: as it was, with the command line's choice.
    EXPECT_EQ(vexil::testing::readFile(configFile()),
              "# The VEXIL window as it last closed; vexil rewrites this file then.\n"
              "width = 640\nheight = 480\nx = 100\ny = 50\nfullscreen = no\n"
              "scale = nearest\naspect = square\nfilter = crt\n");
}

TEST_F(DesktopBinary, ABrokenConfigIsToldInOneLineAndIgnored) {
    writeConfig("width = 640\nheight = lots\n");
    const pid_t pid = start({"N"});
    const Window window = findWindow(x_.display(), "VEXIL", 10s);
    ASSERT_NE(window, 0u) << err();
    EXPECT_EQ(geometryOf(x_.display(), window).w, 960);  // nothing of it was used
    std::this_thread::sleep_for(500ms);
    pressCloseButton(x_.display(), window);
    const auto code = finish(pid, 5s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << err();
    EXPECT_EQ(vexilLines(), "vexil: ignoring " + configFile() +
                         ": line 2: bad height 'lots' (a whole number from 100 to 16384)\n");
    EXPECT_NE(vexil::testing::readFile(configFile()).find("\nwidth = 960\nheight = 720\n"), std::string::npos);
}

TEST_F(DesktopBinary, NoConfigNeitherReadsNorWritesIt) {
    const std::string mine = "width = 640\nheight = 400\n";
    writeConfig(mine);
    const pid_t pid = start({"N", "--no-config"});
    const Window window = findWindow(x_.display(), "VEXIL", 10s);
    ASSERT_NE(window, 0u) << err();
    EXPECT_EQ(geometryOf(x_.display(), window).w, 960);
    std::this_thread::sleep_for(500ms);
    pressCloseButton(x_.display(), window);
    const auto code = finish(pid, 5s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << err();
    EXPECT_EQ(vexil::testing::readFile(configFile()), mine);
}

// A remembered size larger than the screen (1280x1024 here) opens a window
// that fits on it, and is remembered so.
TEST_F(DesktopBinary, ARememberedSizeIsFittedToTheScreen) {
    writeConfig("width = 16384\nheight = 16384\n");
    const pid_t pid = start({"N"});
    const Window window = findWindow(x_.display(), "VEXIL", 10s);
    ASSERT_NE(window, 0u) << err();
    std::this_thread::sleep_for(500ms);
    const Geometry shape = geometryOf(x_.display(), window);
    EXPECT_LE(shape.w, 1280);
    EXPECT_LE(shape.h, 1024);
    EXPECT_GE(shape.w, 1000);  // fitted, not reset to the default
    pressCloseButton(x_.display(), window);
    const auto code = finish(pid, 5s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << err();
    EXPECT_NE(vexil::testing::readFile(configFile()).find("width = " + std::to_string(shape.w) + "\n"), std::string::npos);
}

// A pipe as vexil.conf is refused in one line; the window opens regardless.
TEST_F(DesktopBinary, APipeAsTheConfigIsRefusedWithoutWaiting) {
    std::filesystem::create_directories(config_ + "/vexil");
    ASSERT_EQ(mkfifo(configFile().c_str(), 0644), 0);
    const pid_t pid = start({"N"});
    const Window window = findWindow(x_.display(), "VEXIL", 10s);
    ASSERT_NE(window, 0u) << err();
    std::this_thread::sleep_for(500ms);
    pressCloseButton(x_.display(), window);
    const auto code = finish(pid, 5s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << err();
    EXPECT_EQ(vexilLines(), "vexil: ignoring " + configFile() +
                                ": cannot read it: that is a pipe, device or socket, not a plain file\n"
                                "vexil: the window is not remembered: " + configFile() +
                                ": that is a device, pipe or socket, not a file (outputs are written as plain files only)\n");
}

// Started with stderr closed: descriptor 2 must not become the X connection,
// or the broken config's line and F12's "saved" line would go into the X
// protocol stream and the window would hang.
TEST_F(DesktopBinary, StartedWithStderrClosedTheMessagesGoNowhereAndTheRunEnds) {
    writeConfig("width = lots\n");
    const std::string folder = base_ + "-pictures";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const pid_t pid = track(spawn({"sh", "-c", "cd \"$1\" && exec \"$0\" N 2>&-", VEXIL_BINARY, folder},
                                  {"DISPLAY=" + x_.name(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11",
                                   "XDG_CONFIG_HOME=" + config_, kLeakFilter},
                                  base_ + ".out", base_ + ".err"));
    const Window window = findWindow(x_.display(), "VEXIL", 10s);
    ASSERT_NE(window, 0u);
    std::this_thread::sleep_for(1500ms);
    typeKeys(x_, window, "F12");
    const std::string picture = savedPicture(folder);
    ASSERT_FALSE(picture.empty()) << "F12 saved nothing";
    pressCloseButton(x_.display(), window);
    const auto code = finish(pid, 5s);
    ASSERT_TRUE(code.has_value()) << "still running after the close button";
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(out(), kFarewell);
    EXPECT_EQ(vexil::testing::readFile(picture).substr(0, 8), "\x89PNG\r\n\x1a\n");
    std::filesystem::remove_all(folder);
}

// The surface path draws only the rows that changed: what the window holds
// is still exactly the screen, the changed rows of every refresh laid over
// the last. Paused, the window's 2 x 2 blocks are the colours of F12's
// picture of the same screen, whose blocks are 5 x 6.
TEST_F(DesktopBinary, TheSurfacePathsWindowHoldsExactlyTheScreenF12Saves) {
    writeConfig("width = 640\nheight = 400\n");
    const std::string folder = base_ + "-exact";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const pid_t pid = track(spawn({"sh", "-c", "cd \"$1\" && exec \"$0\" N --render=surface --scale=integer --stats",
                                   VEXIL_BINARY, folder},
                                  {"DISPLAY=" + x_.name(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11",
                                   "XDG_CONFIG_HOME=" + config_, kLeakFilter},
                                  base_ + ".out", base_ + ".err"));
    const Window window = findWindow(x_.display(), "VEXIL", 10s);
    ASSERT_NE(window, 0u) << err();
    std::this_thread::sleep_for(2500ms);  // the band and a page being typed
    typeKeys(x_, window, "Pause");
    std::this_thread::sleep_for(300ms);
    typeKeys(x_, window, "F12");
    const std::string saved = savedPicture(folder);
    ASSERT_FALSE(saved.empty()) << "F12 saved nothing";
    const Screenshot shot = grab(x_.display(), window);
    const DecodedPng picture = decodePngFile(saved);
    ASSERT_EQ(shot.w, 640);
    ASSERT_EQ(shot.h, 400);
    ASSERT_EQ(picture.width, 1600);
    ASSERT_EQ(picture.height, 1200);
    long differing = 0, lit = 0;
    for (int y = 0; y < shot.h; ++y) {
        for (int x = 0; x < shot.w; ++x) {
            const std::uint8_t* want = &picture.rgb[(static_cast<std::size_t>(y / 2 * 6) * 1600 + x / 2 * 5) * 3];
            const Rgb& got = shot.at(x, y);
            differing += got.r != want[0] || got.g != want[1] || got.b != want[2];
            lit += got.r + got.g + got.b > 0;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 640 * 400 / 10) << "the band at least is there";
    pressCloseButton(x_.display(), window);
    const auto code = finish(pid, 5s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << err();
    std::filesystem::remove_all(folder);
}

// Rows of the plasma band much darker than both their neighbours: the gaps
// between scan lines. The plasma alone changes smoothly from row to row.
int scanLineGaps(const Screenshot& shot, int top, int bottom) {
    std::vector<double> blue;
    for (int y = top; y < bottom; ++y) {
        double sum = 0;
        for (int x = 0; x < shot.w; ++x) sum += shot.at(x, y).b;
        blue.push_back(sum / shot.w);
    }
    int gaps = 0;
    for (std::size_t i = 1; i + 1 < blue.size(); ++i) {
        gaps += blue[i] < 0.8 * std::min(blue[i - 1], blue[i + 1]) ? 1 : 0;
    }
    return gaps;
}

TEST_F(DesktopBinary, TheCrtFilterDrawsScanLinesOnBothPaths) {
    for (const char* path : {"surface", "gpu"}) {
        for (const char* filter : {"none", "crt"}) {
            // Mesa's GL driver is unloaded before the leak check, so what it
            // keeps cannot be named in a suppression: no leak check there.
            const bool gpu = std::string(path) == "gpu";
            const pid_t pid = start({"N", std::string("--render=") + path, std::string("--filter=") + filter}, "dummy",
                                    gpu ? std::vector<std::string>{"ASAN_OPTIONS=detect_leaks=0"}
                                        : std::vector<std::string>{});
            const Window window = findWindow(x_.display(), "VEXIL", 10s);
            ASSERT_NE(window, 0u) << err();
            std::this_thread::sleep_for(2s);
            const Screenshot shot = grab(x_.display(), window);
            ASSERT_EQ(shot.h, 720);
            // 200 lines over 720 rows, the pattern repeating every 18 rows,
            // in which rows 0, 7 and 11 stand out: about 46 in the band's 280.
            const int gaps = scanLineGaps(shot, 440, 720);
            if (std::string(filter) == "crt") {
                EXPECT_GT(gaps, 35) << path;
            } else {
                EXPECT_LT(gaps, 5) << path;
            }
            pressCloseButton(x_.display(), window);
            const auto code = finish(pid, 5s);
            ASSERT_TRUE(code.has_value());
            EXPECT_EQ(*code, 0) << path << " " << filter << ": " << err();
            ASSERT_TRUE(windowGone(x_.display(), "VEXIL", 5s));
        }
    }
}

TEST_F(DesktopBinary, PauseAndTheSoundKeysNeverReachTheIntro) {
    const pid_t pid = start({"N", "--render=surface"});
    const Window window = findWindow(x_.display(), "VEXIL", 10s);
    ASSERT_NE(window, 0u) << err();
    std::this_thread::sleep_for(2s);
    typeKeys(x_, window, "Pause");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(titleOf(x_.display(), window), "VEXIL (paused)");
    const Screenshot held = grab(x_.display(), window);
    std::this_thread::sleep_for(1s);
    const Screenshot later = grab(x_.display(), window);
    EXPECT_TRUE(held.pixels.size() == later.pixels.size() &&
                std::equal(held.pixels.begin(), held.pixels.end(), later.pixels.begin(),
                           [](const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }))
        << "the picture moved while paused";
    // The key that goes on, and the sound keys, leave the running phase running.
    typeKeys(x_, window, "space ctrl+m ctrl+m ctrl+minus ctrl+equal ctrl+plus");
    std::this_thread::sleep_for(1500ms);  // longer than the closing phase would take
    EXPECT_EQ(titleOf(x_.display(), window), "VEXIL");
    const Screenshot running = grab(x_.display(), window);
    EXPECT_GT(running.rowsMostly(704, 720, bandBlue), 0.5) << "the band sank: a key reached the intro";
    EXPECT_FALSE(running.pixels.size() == later.pixels.size() &&
                 std::equal(running.pixels.begin(), running.pixels.end(), later.pixels.begin(),
                            [](const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }))
        << "the show did not go on";
    pressCloseButton(x_.display(), window);
    const auto code = finish(pid, 5s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << err();
    EXPECT_EQ(vexilLines(),
              "vexil: paused; any key goes on\nvexil: muted\nvexil: sound on, volume +0.0 dB\n"
              "vexil: volume -3.0 dB\nvexil: volume +0.0 dB\nvexil: volume +3.0 dB\n");
}

// F11 twice on a bare X server, where no window manager acts on SDL's
// request for full screen (the X window keeps its size) while SDL takes the
// window for the screen's size: the file holds the size the window really
// has afterwards, as the X server tells it.
TEST_F(DesktopBinary, FullScreenTwiceRemembersTheSizeTheWindowHasAfterwards) {
    writeConfig("width = 800\nheight = 600\nx = 40\ny = 30\n");
    const pid_t pid = start({"N"});
    const Window window = findWindow(x_.display(), "VEXIL", 10s);
    ASSERT_NE(window, 0u) << err();
    std::this_thread::sleep_for(500ms);
    typeKeys(x_, window, "F11");
    std::this_thread::sleep_for(700ms);
    typeKeys(x_, window, "F11");
    std::this_thread::sleep_for(700ms);
    const Geometry after = geometryOf(x_.display(), window);
    EXPECT_EQ(after.w, 800);
    EXPECT_EQ(after.h, 600);
    pressCloseButton(x_.display(), window);
    const auto code = finish(pid, 5s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << err();
    const std::string memory = vexil::testing::readFile(configFile());
    EXPECT_NE(memory.find("\nwidth = " + std::to_string(after.w) + "\nheight = " + std::to_string(after.h) + "\n"),
              std::string::npos)
        << "the window is " << after.w << " x " << after.h << ", the file says:\n" << memory;
    EXPECT_NE(memory.find("\nfullscreen = no\n"), std::string::npos) << memory;
}

}  // namespace
