/*
 * Starts programs with fork and exec, collects them with waitpid, and runs an Xvfb server the same
 * way, learning its display number through a pipe. Windows are found by asking for the root's
 * children again and again until one with the title is viewable, and their pixels are then copied
 * out as RGB for the colour tests at the end. A pid is to be reaped once: Children forgets it as
 * soon as finish has collected it, so endAll cannot signal a number that now belongs to another
 * process.
 */
#include "x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "test_support.h"

#include <X11/Xutil.h>

namespace vexil::testing {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Xlib's default handler ends the process; returning from this one lets the failed call hand back
// its zero or null instead.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out,
            const std::string& err, int keepFd) {
    const pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& e : env) {
            if (e.front() == '-') {
                unsetenv(e.c_str() + 1);  // "-NAME" takes NAME out of the environment
            } else {
                // putenv keeps the pointer and does not copy, which works because env outlives the
                // exec.
                putenv(const_cast<char*>(e.c_str()));
            }
        }
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        // This also closes the three originals just copied to 0, 1 and 2. An inherited pipe end
        // left open would keep its reader from seeing the end of file.
        for (int fd = 3; fd < 1024; ++fd) {
            if (fd != keepFd) close(fd);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when exec fails. _exit skips the exit handlers and stream buffers copied
        // from the parent, and the caller sees code 127.
        _exit(127);
    }
    return pid;
}

// Polls every 5 ms. Death by a signal is given as 128 plus its number, so SIGKILL, 9, gives 137. A
// result means the process is reaped; without one the caller still owns it.
std::optional<int> waitExit(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (Clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
}

void killAndReap(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

pid_t Children::track(pid_t pid) {
    running_.push_back(pid);
    return pid;
}

std::optional<int> Children::finish(pid_t pid, std::chrono::milliseconds timeout) {
    const auto code = waitExit(pid, timeout);
    if (!code) killAndReap(pid);
    std::erase(running_, pid);
    return code;
}

void Children::endAll() {
    for (const pid_t pid : running_) killAndReap(pid);
    running_.clear();
}

XServer::XServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string log = tempPath("xvfb" + std::to_string(getpid()) + ".log");
    pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten",
                  "tcp", "-noreset"},
                 {}, log, log, fds[1]);
    // With the parent's copy of the write end closed, a server that dies early ends the read at
    // once instead of using up the ten seconds of the poll.
    close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    std::string number;
    char ch = 0;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
    XSetErrorHandler(ignoreXErrors);
}

XServer::~XServer() {
    if (display_) XCloseDisplay(display_);
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

// The body runs before the deadline is checked, so a timeout of 0 still looks once; windowGone
// relies on that.
Window findWindow(Display* d, const char* title, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    do {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n);
        Window found = 0;
        for (unsigned int i = 0; i < n && !found; ++i) {
            char* name = nullptr;
            XWindowAttributes attributes{};
            if (XFetchName(d, children[i], &name) && name) {
                if (std::string(name) == title && XGetWindowAttributes(d, children[i], &attributes) &&
                    attributes.map_state == IsViewable) {
                    found = children[i];
                }
                XFree(name);
            }
        }
        if (children) XFree(children);
        if (found) return found;
        std::this_thread::sleep_for(20ms);
    } while (Clock::now() < deadline);
    return 0;
}

bool windowGone(Display* d, const char* title, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (findWindow(d, title, 0ms) != 0) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Pixels are stored row by row, as Screenshot::at expects. The shifts take red from bits 16 to 23,
// so 0x123456 gives 18, 52, 86. If no image can be had, the shot stays empty with w and h at 0.
Screenshot grab(Display* d, Window window) {
    Screenshot shot;
    XWindowAttributes a{};
    XGetWindowAttributes(d, window, &a);
    XImage* image = XGetImage(d, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                              AllPlanes, ZPixmap);
    if (!image) return shot;
    shot.w = a.width;
    shot.h = a.height;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            shot.pixels.push_back({static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                   static_cast<int>(p & 0xFF)});
        }
    }
    XDestroyImage(image);
    return shot;
}

bool bandBlue(const Rgb& p) { return p.r < 10 && p.g < 10 && p.b > 30; }
// Only neighbouring channels are compared: 100, 80, 60 passes with two steps of 20, though red and
// blue are 40 apart.
bool grey(const Rgb& p) { return p.r > 40 && std::abs(p.r - p.g) < 24 && std::abs(p.g - p.b) < 24; }
bool dark(const Rgb& p) { return p.r < 16 && p.g < 16 && p.b < 16; }

}  // namespace vexil::testing
