#pragma once
// The tests' own X server and what they do with windows on it: Xvfb on a
// display number it picks itself, vexil and other programs started on it,
// windows found by name and their pictures read back.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Xlib's macros (None, Bool, Status) would clash with GoogleTest's names:
// include this after it.
#include <X11/Xlib.h>

namespace vexil::testing {

// For sanitizer builds: what the system's libraries leave behind is theirs.
inline const std::string kLeakFilter = "LSAN_OPTIONS=suppressions=" VEXIL_SOURCE_DIR "/tests/lsan.supp";

// Starts argv[0] from the PATH with standard input from /dev/null and its
// output and errors into these files; `env` entries are NAME=VALUE, or -NAME
// to take NAME out; every descriptor but keepFd is closed in the child.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out,
            const std::string& err, int keepFd = -1);

// The exit code, or nothing when the process is still running at the deadline.
std::optional<int> waitExit(pid_t pid, std::chrono::milliseconds timeout);

void killAndReap(pid_t pid);

// The programs a test started: each one still running when the test ends is
// ended then, so an assertion that stops a test never leaves a run behind.
class Children {
public:
    Children() = default;
    ~Children() { endAll(); }
    Children(const Children&) = delete;
    Children& operator=(const Children&) = delete;
    pid_t track(pid_t pid);
    // The exit code, or nothing (and the run ended) when it takes longer.
    std::optional<int> finish(pid_t pid, std::chrono::milliseconds timeout);
    void endAll();

private:
    std::vector<pid_t> running_;
};

// An X server on a display number it picks itself. A window that XQueryTree
// listed may be gone by the time it is asked for its name or picture (the
// last run's, closing): on this connection a failed request gives its result
// instead of Xlib's exit.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    Display* display() const { return display_; }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

// A window of the given name among the top-level windows (there is no window
// manager, so they are the root's children).
Window findWindow(Display* d, const char* title, std::chrono::milliseconds timeout);

// Waits until no window of the name is viewable: a closed run's may linger
// for a moment after its process has gone.
bool windowGone(Display* d, const char* title, std::chrono::milliseconds timeout);

struct Rgb {
    int r, g, b;
};

struct Screenshot {
    int w = 0, h = 0;
    std::vector<Rgb> pixels;
    const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * w + x]; }
    // The share of the pixels in rows [top, bottom) that pass a test.
    template <typename Test>
    double share(int top, int bottom, Test test) const {
        long hits = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < w; ++x) hits += test(at(x, y)) ? 1 : 0;
        }
        return static_cast<double>(hits) / (static_cast<double>(bottom - top) * w);
    }
    // The share of the rows in [top, bottom) where most pixels pass a test.
    template <typename Test>
    double rowsMostly(int top, int bottom, Test test) const {
        int rows = 0;
        for (int y = top; y < bottom; ++y) rows += share(y, y + 1, test) > 0.5 ? 1 : 0;
        return static_cast<double>(rows) / (bottom - top);
    }
};

Screenshot grab(Display* d, Window window);

// The plasma band's ramp is pure blue; the font's ornaments are teal to deep blue.
bool bandBlue(const Rgb& p);
bool grey(const Rgb& p);
bool dark(const Rgb& p);

}  // namespace vexil::testing
