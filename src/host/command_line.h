#pragma once
// vexil [OPTION]... [--] [WORD]...: arguments that begin with "--" are the
// host's options, up to a lone "--"; every other argument is a word of the
// DOS command tail.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/audio/opl_emulator.h"
#include "host/pictures/picture_size.h"
#include "machine/command_tail.h"

namespace vexil::host {

// A bad command line: one clear line for stderr; the program exits 2.
class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How the 320 x 200 picture fills the window.
enum class ScaleMode { Sharp, Nearest, Integer };
// 4:3: the picture is shown as on a 4:3 monitor (pixels 5:6); square: 1:1 pixels.
enum class AspectMode { FourThree, Square };
// Which presentation path the window takes: auto picks the GPU renderer when
// there is a real GPU and the plain window surface otherwise.
enum class RenderPath { Auto, Gpu, Surface };

struct HostOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool noCard = false;
    std::uint16_t startTick = 0;
    std::optional<std::vector<std::uint64_t>> keys;  // refresh numbers, non-decreasing
    std::string tracePath;
    std::string dumpPath;
    std::string wavPath;
    OplEmulator opl = kDefaultOplEmulator;
    std::uint64_t dumpFrom = 0;
    std::uint64_t dumpTo = UINT64_MAX;
    std::optional<std::uint64_t> quitAt;
    std::uint64_t screenshotRefresh = 0;
    std::string screenshotPath;  // empty: no screenshot
    std::optional<PictureSize> screenshotSize;  // upscaled RGB; none: 320 x 200 indexed
    std::string recordPath;  // a video of the run, .mp4 or .mkv
    PictureSize recordSize;
    bool recordSizeGiven = false;
    bool recordLossless = false;
    bool force = false;  // a recording may replace an existing file
    bool fullscreen = false;
    ScaleMode scale = ScaleMode::Sharp;
    AspectMode aspect = AspectMode::FourThree;
    RenderPath render = RenderPath::Auto;
    bool stats = false;
    std::vector<std::string> words;
};

// Throws UsageError.
HostOptions parseCommandLine(const std::vector<std::string>& args);

// One space before each word, as DOS gives words typed with single spaces;
// cut at 126 characters and closed by a CR.
CommandTail makeCommandTail(const std::vector<std::string>& words);

std::string usageText();

// The largest refresh number a script may name (the dump stores it in 32 bits).
inline constexpr std::uint64_t kMaxRefresh = 0xFFFFFFFFu;

}  // namespace vexil::host
