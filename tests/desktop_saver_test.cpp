// The screen saver: what ends the full-screen saver, and both ways of running
// as one on an Xvfb server of the test's own, the full screen (--screensaver)
// and an XScreenSaver hack drawing into a window the test makes.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "saver_input.h"
#include "test_support.h"

// Xlib's macros after GoogleTest and SDL.
#include "x_display.h"

namespace {

using namespace vexil::testing;
using vexil::host::SaverInput;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

SDL_Event eventOf(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    return event;
}

TEST(SaverInput, AKeyAButtonOrAMovementBeyondTheSlackEndsIt) {
    SDL_Point pointer{600, 500};
    const SaverInput input([&] { return pointer; });
    for (const Uint32 type : {SDL_KEYDOWN, SDL_MOUSEBUTTONDOWN, SDL_MOUSEWHEEL, SDL_FINGERDOWN}) {
        EXPECT_TRUE(input.ends(eventOf(type))) << type;
    }
    for (const Uint32 type : {SDL_KEYUP, SDL_MOUSEBUTTONUP, SDL_WINDOWEVENT, SDL_TEXTEDITING}) {
        EXPECT_FALSE(input.ends(eventOf(type))) << type;
    }
    // Where the pointer stands when the motion comes, from where it stood.
    const struct {
        int dx, dy;
        bool ends;
    } moves[] = {{0, 0, false},  {3, -2, false}, {SaverInput::kPointerSlack, 0, false},
                 {0, -SaverInput::kPointerSlack, false}, {SaverInput::kPointerSlack + 1, 0, true},
                 {0, -SaverInput::kPointerSlack - 1, true}, {-40, 25, true}};
    for (const auto& move : moves) {
        pointer = {600 + move.dx, 500 + move.dy};
        EXPECT_EQ(input.ends(eventOf(SDL_MOUSEMOTION)), move.ends) << move.dx << "," << move.dy;
    }
}

std::string hex(Window window) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", window);
    return text;
}

class DesktopSaver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(x_.display(), nullptr) << "Xvfb did not start";
        static int counter = 0;
        base_ = tempPath("saver" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    }
    void TearDown() override { children_.endAll(); }

    // `leakCheck` false: LSan's look for leaks at exit takes some 0.2 s of its
    // own in a sanitizer build, which a run timed to its end leaves out.
    pid_t start(const std::vector<std::string>& args, const std::vector<std::string>& moreEnvironment = {},
                bool leakCheck = true) {
        std::vector<std::string> argv = {VEXIL_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env = {"DISPLAY=" + x_.name(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11",
                                        "XDG_CONFIG_HOME=" + base_ + "-config", "-XSCREENSAVER_WINDOW", kLeakFilter};
        if (!leakCheck) env.push_back("ASAN_OPTIONS=detect_leaks=0");
        env.insert(env.end(), moreEnvironment.begin(), moreEnvironment.end());
        return children_.track(spawn(argv, env, base_ + ".out", base_ + ".err"));
    }
    std::optional<int> finish(pid_t pid, std::chrono::milliseconds timeout) { return children_.finish(pid, timeout); }
    bool stillRunning(pid_t pid) { return !waitExit(pid, 0ms).has_value(); }
    void xdotool(const std::string& what) {
        const std::string command = "DISPLAY=" + x_.name() + " xdotool " + what + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << what;
    }
    // A plain window of the test's own, as XScreenSaver makes one for a hack.
    Window makeWindow(int w, int h) {
        Display* d = x_.display();
        const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 20, 20, static_cast<unsigned>(w),
                                                  static_cast<unsigned>(h), 0, 0, BlackPixel(d, DefaultScreen(d)));
        XMapWindow(d, window);
        XSync(d, False);
        return window;
    }
    std::string out() const { return readFile(base_ + ".out"); }
    std::string err() const { return readFile(base_ + ".err"); }
    // vexil's own lines on stderr, without what a sanitizer build adds.
    std::string vexilLines() const { return vexil::testing::vexilLinesOf(err()); }

    XServer x_;
    std::string base_;
    Children children_;
};

// The running phase over the whole screen, until the first input, then gone
// at once: no closing phase, end screen or farewell.
TEST_F(DesktopSaver, FullScreenEndsAtOnceOnAMovementAKeyOrAButton) {
    for (const char* input : {"mousemove_relative -- 40 0", "key space", "click 1"}) {
        const pid_t pid = start({"--screensaver"}, {}, false);
        const Window window = findWindow(x_.display(), "VEXIL", 10s);
        ASSERT_NE(window, 0u) << err();
        std::this_thread::sleep_for(2500ms);  // the flash, then the running phase
        const Screenshot shot = grab(x_.display(), window);
        ASSERT_EQ(shot.w, 1280) << "the whole of the Xvfb screen";
        ASSERT_EQ(shot.h, 1024);
        EXPECT_GT(shot.share(700, 1024, bandBlue), 0.2) << "the plasma band below";
        EXPECT_LT(shot.share(0, 400, bandBlue), 0.01) << "only the font's deep blue ornaments above";

        // A few pixels of the pointer's drift are not a user.
        xdotool("mousemove_relative -- 3 -2");
        std::this_thread::sleep_for(400ms);
        ASSERT_TRUE(stillRunning(pid)) << input << " : a 3-pixel movement ended it";

        const auto given = Clock::now();
        xdotool(input);
        const auto code = finish(pid, 2s);
        const auto took = Clock::now() - given;
        ASSERT_TRUE(code.has_value()) << input << ": still running";
        EXPECT_EQ(*code, 0) << input << ": " << err();
        EXPECT_LT(took, 200ms) << input;
        EXPECT_EQ(out(), "") << input << ": a screen saver says no farewell";
        EXPECT_EQ(vexilLines(), "") << input;
    }
}

// The saver plays no music unless asked: without --sound it opens no audio
// output at all, with it the output the window would open.
TEST_F(DesktopSaver, TheSaverIsSilentUnlessAskedForSound) {
    for (const bool sound : {false, true}) {
        std::vector<std::string> args = {"--screensaver", "--stats"};
        if (sound) args.push_back("--sound");
        const pid_t pid = start(args);
        ASSERT_NE(findWindow(x_.display(), "VEXIL", 10s), 0u) << err();
        std::this_thread::sleep_for(1500ms);
        xdotool("key space");
        const auto code = finish(pid, 5s);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, 0) << err();
        const std::string stats = vexilLines();
        EXPECT_NE(stats.find(sound ? "audio open" : "audio none"), std::string::npos) << stats;
        EXPECT_EQ(out(), "");
    }
}

// An XScreenSaver hack: the window named on the command line, or the one
// XScreenSaver names in its environment with --root; the picture fitted to
// the window as the window's own is, again after a resize; keys typed there
// are not the hack's; SIGTERM ends it at once, with no farewell.
TEST_F(DesktopSaver, AHackDrawsIntoTheGivenWindowAndEndsOnSigterm) {
    for (const std::string way : {"--window-id", "--root", "-root"}) {
        const Window window = makeWindow(640, 400);
        const pid_t pid = way == "--window-id" ? start({"--window-id=" + hex(window)})
                                                : start({way}, {"XSCREENSAVER_WINDOW=" + hex(window)});
        std::this_thread::sleep_for(2500ms);
        ASSERT_TRUE(stillRunning(pid)) << way << ": " << err();
        const Screenshot shot = grab(x_.display(), window);
        ASSERT_EQ(shot.w, 640) << way;
        // 4:3 in 640 x 400: a 533 x 400 picture between black bars, the band its bottom 160 rows.
        EXPECT_GT(shot.share(260, 400, bandBlue), 0.2) << way;
        EXPECT_LT(shot.share(0, 220, bandBlue), 0.01) << way;
        EXPECT_GT(shot.share(0, 220, grey), 0.0005) << way << ": the stars and the page";
        EXPECT_TRUE(dark(shot.at(10, 300)) && dark(shot.at(630, 300))) << way << ": the bars";

        XResizeWindow(x_.display(), window, 320, 200);
        XSync(x_.display(), False);
        xdotool("mousemove 100 100 key --window " + std::to_string(window) + " space");
        std::this_thread::sleep_for(500ms);
        const Screenshot small = grab(x_.display(), window);
        ASSERT_EQ(small.w, 320) << way;
        EXPECT_GT(small.share(130, 200, bandBlue), 0.2) << way << ": drawn again at the new size";
        EXPECT_LT(small.share(0, 110, bandBlue), 0.01) << way;
        ASSERT_TRUE(stillRunning(pid)) << way << ": a key in the window ended the hack";

        const auto signalled = Clock::now();
        kill(pid, SIGTERM);
        const auto code = finish(pid, 2s);
        const auto took = Clock::now() - signalled;
        ASSERT_TRUE(code.has_value()) << way;
        EXPECT_EQ(*code, 0) << way << ": " << err();
        EXPECT_EQ(out(), "") << way;
        EXPECT_EQ(vexilLines(), "") << way;
        // The leak check at exit takes its own time (see start()): timed in a run without it.
        EXPECT_LT(took, 1s) << way;
        XDestroyWindow(x_.display(), window);
    }
    const Window window = makeWindow(320, 200);
    const pid_t pid = start({"--window-id=" + hex(window)}, {}, false);
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(stillRunning(pid)) << err();
    const auto signalled = Clock::now();
    kill(pid, SIGTERM);
    const auto code = finish(pid, 2s);
    const auto took = Clock::now() - signalled;
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << err();
    EXPECT_LT(took, 200ms);
}

// XScreenSaver may take the window away before it signals the hack.
TEST_F(DesktopSaver, AHackWhoseWindowIsDestroyedEndsQuietly) {
    const Window window = makeWindow(320, 200);
    const pid_t pid = start({"--window-id=" + hex(window)});
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(stillRunning(pid)) << err();
    XDestroyWindow(x_.display(), window);
    XSync(x_.display(), False);
    const auto code = finish(pid, 2s);
    ASSERT_TRUE(code.has_value()) << "still drawing into a window that is gone";
    EXPECT_EQ(*code, 0) << err();
    EXPECT_EQ(vexilLines(), "");
}

TEST_F(DesktopSaver, AWindowThatIsNotThereIsToldInOneLine) {
    const Window gone = makeWindow(32, 32);
    XDestroyWindow(x_.display(), gone);
    XSync(x_.display(), False);
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string line;
    } cases[] = {
        {{"--window-id=" + hex(gone)}, {}, "vexil: no window " + hex(gone) + " on the display\n"},
        {{"--root"}, {"XSCREENSAVER_WINDOW=" + hex(gone)}, "vexil: no window " + hex(gone) + " on the display\n"},
        {{"-root"}, {"XSCREENSAVER_WINDOW=window"},
         "vexil: XSCREENSAVER_WINDOW is not an X window's number: 'window'\n"},
    };
    for (const auto& c : cases) {
        const pid_t pid = start(c.args, c.env);
        const auto code = finish(pid, 10s);
        ASSERT_TRUE(code.has_value()) << c.args[0];
        EXPECT_EQ(*code, 2) << c.args[0];
        EXPECT_EQ(vexilLines(), c.line) << c.args[0];
        EXPECT_EQ(out(), "") << c.args[0];
    }
}

}  // namespace
