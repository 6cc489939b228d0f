#pragma once
// The window as it was when it last closed, kept between runs in
// $XDG_CONFIG_HOME/vexil/vexil.conf (~/.config/vexil/vexil.conf without it):
// a small file of `key = value` lines, `#` starting a comment line.
//
//   width = 960        the window's size when not in full screen, in
//   height = 720       screen pixels (160x100 .. 16384x16384)
//   x = 480            where it was on the desktop
//   y = 152
//   fullscreen = no    yes or no
//   scale = sharp      as --scale, --aspect and --filter
//   aspect = 4:3
//   filter = none
//
// Every key may be left out. A file that does not parse is ignored as a whole.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/desktop/desktop_settings.h"

namespace vexil::host {

struct WindowMemory {
    std::optional<int> width, height;
    std::optional<int> x, y;
    std::optional<bool> fullscreen;
    std::optional<ScaleMode> scale;
    std::optional<AspectMode> aspect;
    std::optional<PictureFilter> filter;
    bool operator==(const WindowMemory&) const = default;
};

inline constexpr int kMinRememberedWidth = 160;
inline constexpr int kMinRememberedHeight = 100;
inline constexpr int kMaxRememberedSide = 16384;

// A file that cannot be used; what() is one line ("line 3: unknown key 'colour'").
class WindowMemoryError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws WindowMemoryError.
WindowMemory parseWindowMemory(std::string_view text);
std::string formatWindowMemory(const WindowMemory& memory);

// Where the file lives, from XDG_CONFIG_HOME and HOME as given (either may be
// null); empty when neither names an absolute folder.
std::string windowMemoryPath(const char* xdgConfigHome, const char* home);
// The same from this process's environment.
std::string windowMemoryPath();

struct LoadedMemory {
    WindowMemory memory;
    std::string problem;  // one line when the file was there but unusable
};
// A missing file is no problem: nothing is remembered yet.
LoadedMemory loadWindowMemory(const std::string& path);

// Writes a temporary file beside `path` and renames it over, so the file is
// always either the old one or the new one whole; makes the folder if need be.
// Throws std::runtime_error with one line.
void saveWindowMemory(const std::string& path, const WindowMemory& memory);

// The remembered size and place, and the full screen, scale, aspect and
// filter where the command line did not name them.
void applyWindowMemory(const WindowMemory& memory, DesktopSettings& settings);

}  // namespace vexil::host
