#pragma once
// vexil [OPTION]... [--] [WORD]...: arguments that begin with "--" are the
// host's options, up to a lone "--"; every other argument is a word of the
// DOS command tail.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/option_table.h"
#include "host/desktop/desktop_settings.h"
#include "host/recording/record_settings.h"
#include "host/vm/headless_settings.h"
#include "machine/command_tail.h"

namespace vexil::host {

// A bad command line: one clear line for stderr; the program exits 2.
class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Which host runs the intro.
enum class HostMode {
    Desktop,   // the default: a window with sound
    Headless,  // --headless: the virtual machine
    Record,    // --record: the virtual machine, into a video file
};

// The words of the command line, turned into each host's own settings.
struct HostOptions {
    bool help = false;
    bool version = false;
    HostMode mode = HostMode::Desktop;
    std::vector<std::string> words;  // the DOS command tail's, as typed
    HeadlessSettings headless;       // the virtual machine's run: --headless and --record
    RecordSettings record;
    DesktopSettings desktop;
};

// Throws UsageError.
HostOptions parseCommandLine(const std::vector<std::string>& args);

// One space before each word, as DOS gives words typed with single spaces;
// cut at 126 characters and closed by a CR.
CommandTail makeCommandTail(const std::vector<std::string>& words);

// The largest refresh number a script may name (the dump stores it in 32 bits).
inline constexpr std::uint64_t kMaxRefresh = 0xFFFFFFFFu;

}  // namespace vexil::host
