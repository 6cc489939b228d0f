/*
 * Reads, writes and applies a small text file of window settings. Loading checks that the path is
 * a plain file, reads it within a size limit and hands the text to the parser, which fills an
 * optional for each key found; one bad line rejects the lot. Parse errors travel as exceptions up
 * to the loader, which turns them into a message, while saving lets its errors through to the
 * caller. The formatter writes the same keys the parser knows, so a key added to one must be added
 * to the other.
 */
#include "window_memory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/desktop/window_choices.h"
#include "host/system/output_file.h"
#include "host/system/printable_text.h"

namespace vexil::host {

namespace {

// A file bigger than this is not one we wrote.
constexpr std::size_t kMaxFileBytes = 64 * 1024;
// X11's coordinates are 16-bit.
constexpr int kMinPosition = -32768;
constexpr int kMaxPosition = 32767;

// A carriage return is dropped at the end only, so lines ending in CR LF parse like the rest.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// What the file says, fit for one line of a message.
std::string shown(std::string_view text) {
    // Cut at 40 bytes before it is made printable; a text of exactly 40 gets no dots.
    std::string out = printable(text.substr(0, 40));
    if (text.size() > 40) out += "...";
    return out;
}

// The number must fill the whole value: `960px` stops at the p and `+5` does not start a number,
// so both are refused, as is one too large for an int. The limits themselves are allowed.
int parseInt(std::string_view key, std::string_view value, int min, int max) {
    int n = 0;
    const auto* end = value.data() + value.size();
    const auto [ptr, ec] = std::from_chars(value.data(), end, n);
    if (value.empty() || ec != std::errc() || ptr != end || n < min || n > max) {
        throw WindowMemoryError("bad " + std::string(key) + " '" + shown(value) + "' (a whole number from " +
                                std::to_string(min) + " to " + std::to_string(max) + ")");
    }
    return n;
}

bool parseYesNo(std::string_view key, std::string_view value) {
    if (value == "yes") return true;
    if (value == "no") return false;
    throw WindowMemoryError("bad " + std::string(key) + " '" + shown(value) + "' (yes or no)");
}

template <typename Enum, std::size_t N>
Enum parseNamed(std::string_view key, std::string_view value, const std::array<Choice<Enum>, N>& table) {
    if (const auto choice = choiceNamed(table, value)) return *choice;
    throw WindowMemoryError("bad " + std::string(key) + " '" + shown(value) + "' (one of " + choiceList(table) + ")");
}

// The value is parsed before this runs, so a second `width = abc` is reported as a bad width, not
// as given twice.
template <typename T>
void setOnce(std::optional<T>& slot, std::string_view key, T value) {
    if (slot) throw WindowMemoryError("'" + std::string(key) + "' given twice");
    slot = value;
}

void parseLine(WindowMemory& m, std::string_view key, std::string_view value) {
    if (key == "width") return setOnce(m.width, key, parseInt(key, value, kMinRememberedWidth, kMaxRememberedSide));
    if (key == "height") return setOnce(m.height, key, parseInt(key, value, kMinRememberedHeight, kMaxRememberedSide));
    if (key == "x") return setOnce(m.x, key, parseInt(key, value, kMinPosition, kMaxPosition));
    if (key == "y") return setOnce(m.y, key, parseInt(key, value, kMinPosition, kMaxPosition));
    if (key == "fullscreen") return setOnce(m.fullscreen, key, parseYesNo(key, value));
    if (key == "scale") return setOnce(m.scale, key, parseNamed(key, value, kScaleChoices));
    if (key == "aspect") return setOnce(m.aspect, key, parseNamed(key, value, kAspectChoices));
    if (key == "filter") return setOnce(m.filter, key, parseNamed(key, value, kFilterChoices));
    throw WindowMemoryError("unknown key '" + shown(key) + "'");
}

// Takes the reason from errno, so it must be called before anything else can change that.
std::string failure(const std::string& what, const std::string& path) {
    return what + " " + printable(path) + ": " + std::strerror(errno);
}

// Makes each missing folder on the way to `dir`.
void makeFolders(const std::string& dir) {
    // Parents come first: `/home/a/.config` tries `/home`, `/home/a`, then the whole. Starting at
    // 1 skips the leading slash, and a folder already there is passed over.
    for (std::size_t at = 1; at <= dir.size(); ++at) {
        if (at != dir.size() && dir[at] != '/') continue;
        const std::string part = dir.substr(0, at);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) throw std::runtime_error(failure("cannot make", part));
    }
}

}  // namespace

WindowMemory parseWindowMemory(std::string_view text) {
    WindowMemory memory;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t newline = text.find('\n');
        const std::string_view line = trim(text.substr(0, newline));
        // Without a newline this was the last line, and the empty view ends the loop.
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        // A # counts only at the start of a line: `width = 960 # wide` is refused, because the
        // value is then `960 # wide`.
        if (line.empty() || line.front() == '#') continue;
        const std::size_t eq = line.find('=');
        try {
            if (eq == std::string_view::npos) throw WindowMemoryError("'" + shown(line) + "' is not key = value");
            parseLine(memory, trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
        } catch (const WindowMemoryError& e) {
            // Blank and comment lines are counted too, so the number is the one an editor shows.
            throw WindowMemoryError("line " + std::to_string(lineNumber) + ": " + e.what());
        }
    }
    return memory;
}

std::string formatWindowMemory(const WindowMemory& m) {
    std::string out = "# The VEXIL window as it last closed; vexil rewrites this file then.\n";
    const auto line = [&out](std::string_view key, std::string_view value) {
        out.append(key).append(" = ").append(value).append("\n");
    };
    if (m.width) line("width", std::to_string(*m.width));
    if (m.height) line("height", std::to_string(*m.height));
    if (m.x) line("x", std::to_string(*m.x));
    if (m.y) line("y", std::to_string(*m.y));
    // The test is for a value being there, so a remembered `no` is written too.
    if (m.fullscreen) line("fullscreen", *m.fullscreen ? "yes" : "no");
    if (m.scale) line("scale", choiceName(kScaleChoices, *m.scale));
    if (m.aspect) line("aspect", choiceName(kAspectChoices, *m.aspect));
    if (m.filter) line("filter", choiceName(kFilterChoices, *m.filter));
    return out;
}

// An empty variable fails the test for a leading slash, just as a relative one does, and the
// search moves on to HOME.
std::string windowMemoryPath(const char* xdgConfigHome, const char* home) {
    // A relative XDG_CONFIG_HOME is invalid and to be ignored.
    if (xdgConfigHome && xdgConfigHome[0] == '/') return std::string(xdgConfigHome) + "/vexil/vexil.conf";
    if (home && home[0] == '/') return std::string(home) + "/.config/vexil/vexil.conf";
    return {};
}

std::string windowMemoryPath() { return windowMemoryPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")); }

LoadedMemory loadWindowMemory(const std::string& path) {
    LoadedMemory loaded;
    // A plain file only (or a link to one): opening a pipe would wait for a
    // writer, a device may do anything. Looked at before it is opened, and
    // opened without waiting in case something else stands there by then.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) loaded.problem = std::string("cannot read it: ") + std::strerror(errno);
        return loaded;
    }
    constexpr const char* kNotAFile = "cannot read it: that is a pipe, device or socket, not a plain file";
    if (!S_ISREG(info.st_mode)) {
        loaded.problem = S_ISDIR(info.st_mode) ? "cannot read it: that is a folder" : kNotAFile;
        return loaded;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // The file may have gone since stat() found it, which counts as never having been there.
        if (errno != ENOENT) loaded.problem = std::string("cannot read it: ") + std::strerror(errno);
        return loaded;
    }
    // Checks what was opened rather than what the path names, as the two can differ by now.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        loaded.problem = kNotAFile;
        return loaded;
    }
    std::string text;
    std::vector<char> chunk(4096);
    for (;;) {
        const ssize_t n = read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            loaded.problem = std::string("cannot read it: ") + std::strerror(errno);
            break;
        }
        if (n == 0) break;
        text.append(chunk.data(), static_cast<std::size_t>(n));
        // Checked after each chunk, so at most 68 KiB of text is held; a file of exactly 64 KiB
        // passes.
        if (text.size() > kMaxFileBytes) {
            loaded.problem = "longer than " + std::to_string(kMaxFileBytes / 1024) + " KiB";
            break;
        }
    }
    close(fd);
    // A read cut short by an error leaves part of the text, which could parse and pass for the
    // whole file.
    if (!loaded.problem.empty()) return loaded;
    try {
        // Assigned only when every line has parsed; otherwise the memory stays empty beside the
        // problem.
        loaded.memory = parseWindowMemory(text);
    } catch (const WindowMemoryError& e) {
        loaded.problem = e.what();
    }
    return loaded;
}

void saveWindowMemory(const std::string& path, const WindowMemory& memory) {
    const std::size_t slash = path.rfind('/');
    // A bare file name, or a file directly under the root, has no folder to make.
    if (slash != std::string::npos && slash > 0) makeFolders(path.substr(0, slash));
    // Always replaced: the file is this program's own.
    OutputFile file(path, /*force=*/true);
    const std::string text = formatWindowMemory(memory);
    file.write(text.data(), text.size());
    file.commit();
}

void applyWindowMemory(const WindowMemory& memory, DesktopSettings& settings) {
    const auto unless = [&settings](std::string_view name) { return settings.named.count(name) == 0; };
    WindowSettings& window = settings.window;
    if (memory.fullscreen && unless("fullscreen")) window.fullscreen = *memory.fullscreen;
    if (memory.scale && unless("scale")) window.scale = *memory.scale;
    if (memory.aspect && unless("aspect")) window.aspect = *memory.aspect;
    if (memory.filter && unless("filter")) window.filter = *memory.filter;
    // These are copied even when empty, so whatever size and place the settings held is replaced.
    window.width = memory.width;
    window.height = memory.height;
    window.x = memory.x;
    window.y = memory.y;
}

}  // namespace vexil::host
