#include "host/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <utility>
#include <set>
#include <string_view>

#include "host/desktop/window_choices.h"
#include "host/desktop/window_id.h"
#include "host/system/printable_text.h"

namespace vexil::host {

namespace {

std::uint64_t parseNumber(std::string_view name, std::string_view text, std::uint64_t max) {
    std::uint64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value > max) {
        throw UsageError("bad value for --" + std::string(name) + ": '" + printable(text) +
                         "' (a whole number from 0 to " + std::to_string(max) + ")");
    }
    return value;
}

std::string parsePath(std::string_view name, std::string_view text) {
    if (text.empty()) throw UsageError("option '--" + std::string(name) + "' needs a file name");
    return std::string(text);
}

// "nuked (the default), dosbox, mame, ken"
std::string oplEmulatorChoices() {
    std::string choices;
    for (const OplEmulatorInfo& info : oplEmulators()) {
        if (!choices.empty()) choices += ", ";
        choices += info.name;
        if (info.emulator == kDefaultOplEmulator) choices += " (the default)";
    }
    return choices;
}

OplEmulator parseOplEmulator(std::string_view text) {
    if (const auto emulator = oplEmulatorNamed(text)) return *emulator;
    throw UsageError("bad value for --opl: '" + printable(text) + "' (one of " + oplEmulatorNames() + ")");
}

// R:FILE, the refresh first: a file name may hold colons of its own.
void parseScreenshot(HostOptions& options, std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        throw UsageError("bad value for --screenshot: '" + printable(text) + "' (REFRESH:FILE, e.g. 300:running.png)");
    }
    options.headless.machine.screenshotRefresh = parseNumber("screenshot", text.substr(0, colon), kMaxRefresh);
    options.headless.machine.screenshotPath = parsePath("screenshot", text.substr(colon + 1));
}

std::vector<std::uint64_t> parseKeyList(std::string_view text) {
    std::vector<std::uint64_t> keys;
    // No keystroke at all would leave the running phase waiting for ever.
    if (text.empty()) throw UsageError("bad value for --keys: no refresh numbers (at least one, such as --keys=300,400)");
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string_view item = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        const std::uint64_t r = parseNumber("keys", item, kMaxRefresh);
        if (!keys.empty() && r < keys.back()) {
            throw UsageError("bad value for --keys: refresh " + std::to_string(r) + " comes after " +
                             std::to_string(keys.back()) + " (the list must not decrease)");
        }
        keys.push_back(r);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return keys;
}

PictureSize parseSize(std::string_view name, std::string_view text) {
    PictureSize size;
    if (!parsePictureSize(std::string(text), size)) {
        throw UsageError("bad value for --" + std::string(name) + ": '" + printable(text) +
                         "' (WxH: a whole multiple of 320x200 up to " + std::to_string(320 * kMaxPictureScale) + "x" +
                         std::to_string(200 * kMaxPictureScale) + " such as 1600x1200, or 4:3 or 16:9 such as 1920x1080)");
    }
    return size;
}

FrameRate parseRate(std::string_view text) {
    FrameRate rate;
    if (!parseFrameRate(std::string(text), rate)) {
        throw UsageError("bad value for --record-fps: '" + printable(text) +
                         "' (pictures a second, above 0 and at most 70.086, such as 60, 59.94 or 60000/1001)");
    }
    return rate;
}

template <typename Enum, std::size_t N>
Enum parseChoice(std::string_view name, std::string_view text, const std::array<Choice<Enum>, N>& table) {
    if (const auto value = choiceNamed(table, text)) return *value;
    throw UsageError("bad value for --" + std::string(name) + ": '" + printable(text) + "' (one of " +
                     choiceList(table) + ")");
}

// A decimal number as people write one: a sign if need be, whole digits and
// perhaps a fraction after a point; no exponent, no words. By hand, since not
// every standard library the intro is built with reads doubles.
std::optional<double> parseDecimal(std::string_view text) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) ++i;
    const auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    if (!digit(i)) return std::nullopt;
    double value = 0;
    for (; digit(i); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 1e6) return std::nullopt;  // far out of any range, and no overflow
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digit(i)) return std::nullopt;
        for (double place = 0.1; digit(i); ++i, place /= 10) value += (text[i] - '0') * place;
    }
    if (i != text.size()) return std::nullopt;
    return negative ? -value : value;
}

// Decibels from the song's own level.
double parseVolume(std::string_view name, std::string_view text) {
    const std::optional<double> value = parseDecimal(text);
    if (!value || *value < kMinVolumeDb || *value > kMaxVolumeDb) {
        throw UsageError("bad value for --" + std::string(name) + ": '" + printable(text) +
                         "' (dB from -60 to +12, such as -6)");
    }
    return *value;
}

// FILE.mp4 -> FILE.vtt; a name without an extension gets one.
std::string captionsBeside(const std::string& video) {
    const std::size_t dot = video.rfind('.');
    const std::size_t slash = video.rfind('/');
    const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (extension ? video.substr(0, dot) : video) + ".vtt";
}

// What a recording is made for: only video sites so far, whose players take
// at most 60 pictures a second and play everything at about -14 LUFS.
void parseRecordTarget(HostOptions& options, std::string_view text) {
    if (text != "web") {
        throw UsageError("bad value for --record-for: '" + printable(text) +
                         "' (web: 60 pictures a second, 1920x1080, the sound at -14 LUFS)");
    }
    options.record.forWeb = true;
}

struct OptionRule {
    std::string_view name;
    bool takesValue;
    std::function<void(HostOptions&, std::string_view)> apply;
};

const std::vector<OptionRule>& optionRules() {
    static const std::vector<OptionRule> rules = {
        {"help", false, [](HostOptions& o, std::string_view) { o.help = true; }},
        {"version", false, [](HostOptions& o, std::string_view) { o.version = true; }},
        {"headless", false, [](HostOptions& o, std::string_view) { o.mode = HostMode::Headless; }},
        {"no-card", false, [](HostOptions& o, std::string_view) { o.headless.cardPresent = false; }},
        {"start-tick", true,
         [](HostOptions& o, std::string_view v) {
             o.headless.machine.startTick = static_cast<std::uint16_t>(parseNumber("start-tick", v, 65535));
         }},
        {"keys", true,
         [](HostOptions& o, std::string_view v) {
             o.headless.machine.keys = parseKeyList(v);
             o.headless.keysGiven = true;
         }},
        {"trace", true, [](HostOptions& o, std::string_view v) { o.headless.machine.tracePath = parsePath("trace", v); }},
        {"dump", true, [](HostOptions& o, std::string_view v) { o.headless.machine.dumpPath = parsePath("dump", v); }},
        {"wav", true, [](HostOptions& o, std::string_view v) { o.headless.wavPath = parsePath("wav", v); }},
        {"captions", true,
         [](HostOptions& o, std::string_view v) { o.headless.captionsPath = parsePath("captions", v); }},
        {"opl", true,
         [](HostOptions& o, std::string_view v) {
             o.headless.music.emulator = o.desktop.music.emulator = parseOplEmulator(v);
         }},
        {"dump-from", true,
         [](HostOptions& o, std::string_view v) {
             o.headless.machine.dumpFrom = parseNumber("dump-from", v, kMaxRefresh);
         }},
        {"quit-at", true,
         [](HostOptions& o, std::string_view v) { o.headless.machine.quitAt = parseNumber("quit-at", v, kMaxRefresh); }},
        {"dump-to", true,
         [](HostOptions& o, std::string_view v) { o.headless.machine.dumpTo = parseNumber("dump-to", v, kMaxRefresh); }},
        {"screenshot", true, parseScreenshot},
        {"screenshot-size", true,
         [](HostOptions& o, std::string_view v) {
             o.headless.machine.screenshotSize = parseSize("screenshot-size", v);
         }},
        {"record", true, [](HostOptions& o, std::string_view v) { o.record.path = parsePath("record", v); }},
        {"record-size", true, [](HostOptions& o, std::string_view v) { o.record.size = parseSize("record-size", v); }},
        {"record-fps", true, [](HostOptions& o, std::string_view v) { o.record.rate = parseRate(v); }},
        {"record-lossless", false, [](HostOptions& o, std::string_view) { o.record.lossless = true; }},
        {"record-for", true, parseRecordTarget},
        {"record-captions", false, [](HostOptions& o, std::string_view) { o.record.captions = true; }},
        {"record-gain", true,
         [](HostOptions& o, std::string_view v) { o.record.gainDb = parseVolume("record-gain", v); }},
        {"force", false,
         [](HostOptions& o, std::string_view) {
             o.record.replace = true;
             o.headless.machine.force = true;
         }},
        {"fullscreen", false, [](HostOptions& o, std::string_view) { o.desktop.window.fullscreen = true; }},
        {"scale", true,
         [](HostOptions& o, std::string_view v) {
             o.desktop.window.scale = parseChoice("scale", v, kScaleChoices);
         }},
        {"aspect", true,
         [](HostOptions& o, std::string_view v) {
             o.desktop.window.aspect = parseChoice("aspect", v, kAspectChoices);
         }},
        {"render", true,
         [](HostOptions& o, std::string_view v) {
             o.desktop.window.render = parseChoice("render", v, kRenderChoices);
         }},
        {"filter", true,
         [](HostOptions& o, std::string_view v) { o.desktop.window.filter = parseChoice("filter", v, kFilterChoices); }},
        {"volume", true, [](HostOptions& o, std::string_view v) { o.desktop.volumeDb = parseVolume("volume", v); }},
        {"pause-on-focus-loss", false, [](HostOptions& o, std::string_view) { o.desktop.pauseOnFocusLoss = true; }},
        {"no-config", false, [](HostOptions& o, std::string_view) { o.desktop.rememberWindow = false; }},
        {"stats", false, [](HostOptions& o, std::string_view) { o.desktop.stats = true; }},
        {"screensaver", false, [](HostOptions& o, std::string_view) { o.desktop.saver.mode = SaverMode::FullScreen; }},
        {"window-id", true,
         [](HostOptions& o, std::string_view v) {
             o.desktop.saver.mode = SaverMode::InWindow;
             o.desktop.saver.window = parseWindowId(v);
             if (!o.desktop.saver.window) {
                 throw UsageError("bad value for --window-id: '" + printable(v) +
                                  "' (an X window's number, such as 0x1a00007 or 27262983)");
             }
         }},
        {"root", false, [](HostOptions& o, std::string_view) { o.desktop.saver.mode = SaverMode::InWindow; }},
        {"sound", false, [](HostOptions& o, std::string_view) { o.desktop.saver.sound = true; }},
    };
    return rules;
}

const std::string kRootOption = "--root";

// The screen saver's options: one way of being one, in a window of the
// desktop's, and none of the window's choices that it has no use for.
void checkSaver(HostOptions& options, const std::set<std::string_view>& seen) {
    std::vector<std::string_view> ways;
    for (const std::string_view name : {"screensaver", "window-id", "root"}) {
        if (seen.count(name)) ways.push_back(name);
    }
    SaverSettings& saver = options.desktop.saver;
    if (ways.empty()) {
        if (saver.sound) throw UsageError("option '--sound' works only with --screensaver, --window-id or --root");
        return;
    }
    const std::string way = "--" + std::string(ways.front());
    if (ways.size() > 1) throw UsageError(way + " and --" + std::string(ways[1]) + " do not go together");
    if (options.mode != HostMode::Desktop) throw UsageError(way + " works only on the desktop, not on the virtual machine");
    if (!options.words.empty()) {
        throw UsageError(way + " takes no words for the DOS command line (the screen saver never checks for a sound card)");
    }
    for (const std::string_view name : {"fullscreen", "pause-on-focus-loss"}) {
        if (seen.count(name)) throw UsageError("option '--" + std::string(name) + "' does not go with " + way);
    }
    if (saver.mode == SaverMode::InWindow && options.desktop.window.render == RenderPath::Gpu) {
        throw UsageError("--render=gpu does not go with " + way + " (a window of another program is drawn on its surface)");
    }
    // The saver's window is the whole screen or another program's: nothing of it is remembered.
    options.desktop.rememberWindow = false;
    if (saver.mode == SaverMode::FullScreen) options.desktop.window.fullscreen = true;
}

}  // namespace

HostOptions parseCommandLine(const std::vector<std::string>& args) {
    HostOptions options;
    std::set<std::string_view> seen;
    bool wordsOnly = false;
    for (const std::string& given : args) {
        // XScreenSaver's hacks have long taken -root with one dash.
        const std::string& arg = !wordsOnly && given == "-root" ? kRootOption : given;
        if (wordsOnly || arg.rfind("--", 0) != 0) {
            options.words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            wordsOnly = true;
            continue;
        }
        const std::string_view body = std::string_view(arg).substr(2);
        const std::size_t eq = body.find('=');
        const std::string_view name = body.substr(0, eq);
        const auto& rules = optionRules();
        const auto rule = std::find_if(rules.begin(), rules.end(), [&](const OptionRule& r) { return r.name == name; });
        if (rule == rules.end()) throw UsageError("unknown option '--" + printable(name) + "'");
        if (rule->takesValue && eq == std::string_view::npos) {
            throw UsageError("option '--" + std::string(name) + "' needs a value (--" + std::string(name) + "=...)");
        }
        if (!rule->takesValue && eq != std::string_view::npos) {
            throw UsageError("option '--" + std::string(name) + "' takes no value");
        }
        if (!seen.insert(rule->name).second) throw UsageError("option '--" + std::string(name) + "' given twice");
        rule->apply(options, eq == std::string_view::npos ? std::string_view() : body.substr(eq + 1));
    }
    const VirtualMachineConfig& machine = options.headless.machine;
    if (machine.dumpFrom > machine.dumpTo) throw UsageError("--dump-from is after --dump-to");
    if (machine.screenshotPath.empty() && machine.screenshotSize) {
        throw UsageError("--screenshot-size needs --screenshot=R:FILE");
    }
    const bool recordSizeGiven = seen.count("record-size") != 0;
    const bool recordRateGiven = seen.count("record-fps") != 0;
    const bool recordGainGiven = seen.count("record-gain") != 0;
    if (options.record.path.empty() && !options.record.forWeb &&
        (recordSizeGiven || recordRateGiven || recordGainGiven || options.record.lossless || options.record.captions)) {
        throw UsageError(std::string(recordSizeGiven            ? "--record-size"
                                     : recordRateGiven          ? "--record-fps"
                                     : recordGainGiven          ? "--record-gain"
                                     : options.record.lossless ? "--record-lossless"
                                                                : "--record-captions") +
                         " needs --record=FILE");
    }
    // The web preset fills in what was not given, whatever the order.
    if (options.record.forWeb) {
        if (options.record.path.empty()) options.record.path = kWebRecordingName;
        if (!recordRateGiven) options.record.rate = kWebRecordingRate;
        if (!recordSizeGiven) options.record.size = kWebRecordingSize;
        options.record.normalise = !recordGainGiven;
        // The captions in the video, and as a file beside it, which some
        // video sites take instead.
        options.record.captions = true;
        if (options.headless.captionsPath.empty()) options.headless.captionsPath = captionsBeside(options.record.path);
    }
    // A recording is made on the virtual machine, with or without --headless.
    if (!options.record.path.empty()) options.mode = HostMode::Record;
    // The virtual machine's settings would be silently ignored by the desktop.
    if (options.mode == HostMode::Desktop) {
        for (const std::string_view name : {"no-card", "start-tick", "keys", "trace", "dump", "dump-from", "dump-to", "wav",
                                           "captions", "quit-at", "screenshot", "screenshot-size"}) {
            if (seen.count(name)) throw UsageError("option '--" + std::string(name) + "' works only with --headless or --record");
        }
    }
    checkSaver(options, seen);
    // And the window's by the virtual machine.
    if (options.mode == HostMode::Headless || options.mode == HostMode::Record) {
        for (const std::string_view name : {"fullscreen", "scale", "aspect", "render", "filter", "volume",
                                           "pause-on-focus-loss", "no-config", "stats"}) {
            if (seen.count(name)) {
                throw UsageError("option '--" + std::string(name) + "' works only in the window, not with --headless or --record");
            }
        }
    }
    for (const std::string_view name : {"dump-from", "dump-to"}) {
        if (seen.count(name) && machine.dumpPath.empty()) throw UsageError("--" + std::string(name) + " needs --dump=FILE");
    }
    options.headless.machine.tail = options.desktop.tail = makeCommandTail(options.words);
    // A screen saver starts at once, without the sound-card check.
    if (options.desktop.saver.mode != SaverMode::Off) options.desktop.tail = makeCommandTail({"N"});
    for (const std::string_view name : seen) options.desktop.named.emplace(name);
    return options;
}

CommandTail makeCommandTail(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) {
        if (text.size() >= CommandTail::kMaxLength) break;
        text += ' ';
        text += w;
    }
    if (text.size() > CommandTail::kMaxLength) text.resize(CommandTail::kMaxLength);
    CommandTail tail;
    tail.length = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), tail.text.begin());
    tail.text[text.size()] = 0x0D;
    return tail;
}

std::string usageText() {
    return "Usage: vexil [OPTION]... [--] [WORD]...\n"
           "Plays the VEXIL intro. The words form the DOS command tail: N (or n) as the\n"
           "first word skips the sound-card check.\n"
           "\n"
           "In a window, with sound (the default). Alt+Enter or F11 switches to full screen\n"
           "and back, F12 saves a picture of the screen in the current folder, Pause holds\n"
           "the show until the next key, Ctrl+M mutes or unmutes the music, Ctrl+minus and\n"
           "Ctrl+plus (or Ctrl+equals) turn it down and up 3 dB; none of them reaches the\n"
           "intro. Closing the window, Ctrl+C, SIGTERM, SIGHUP or SIGQUIT hurry the intro\n"
           "to its farewell. The window's size, place, full screen, scale, aspect and\n"
           "filter are remembered in $XDG_CONFIG_HOME/vexil/vexil.conf\n"
           "(~/.config/vexil/vexil.conf); the options given here win.\n"
           "  --fullscreen       start in full screen\n"
           "  --scale=MODE       sharp (default: whole-pixel upscale, then smoothed to fit),\n"
           "                     nearest, or integer (whole multiples only)\n"
           "  --aspect=SHAPE     4:3 (default: as on a 4:3 monitor) or square (1:1 pixels)\n"
           "  --render=PATH      auto (default), gpu (the accelerated renderer) or surface\n"
           "                     (the plain window surface, cheapest without a GPU)\n"
           "  --filter=LOOK      none (default) or crt (scan lines and glow, as on a VGA\n"
           "                     monitor)\n"
           "  --volume=DB        the music's level, -60 to +12 dB (default 0: as written)\n"
           "  --pause-on-focus-loss\n"
           "                     pause while the window does not have the keyboard focus\n"
           "  --no-config        neither read nor write the remembered window\n"
           "  --stats            print refresh, present and audio figures to stderr at exit\n"
           "\n"
           "As a screen saver: the intro's pages for as long as it runs, silent, without\n"
           "the sound-card check, the closing phase or the farewell, then exit 0:\n"
           "  --screensaver      the whole screen; a key, a mouse button or a movement of\n"
           "                     the mouse beyond a few pixels ends it at once\n"
           "  --window-id=ID     as an XScreenSaver hack: draw into the X window ID (0x...\n"
           "                     or decimal), take no input, end at once on SIGTERM\n"
           "  --root, -root      the same in the window XScreenSaver names in\n"
           "                     XSCREENSAVER_WINDOW, or else on the root window\n"
           "  --sound            play the music too\n"
           "\n"
           "In a window and on the virtual machine:\n"
           "  --opl=NAME         the OPL2 emulator: " + oplEmulatorChoices() + "\n"
           "\n"
           "On the virtual machine (deterministic, no window, no sound device), with\n"
           "--headless or --record; the options below need one of them:\n"
           "  --headless         run on the virtual machine and print the farewell\n"
           "  --no-card          the virtual machine has no sound card\n"
           "  --start-tick=N     the virtual clock's tick count at start (0..65535)\n"
           "  --keys=R1,R2,...   keystrokes at the ends of these refreshes (0: typed ahead)\n"
           "  --trace=FILE       write every machine and music call to FILE\n"
           "  --dump=FILE        write the palette and screen of every presented refresh\n"
           "  --dump-from=R      dump only refreshes from R on\n"
           "  --dump-to=R        dump only refreshes up to R\n"
           "  --wav=FILE         write the music of the whole run to FILE (16-bit PCM WAV)\n"
           "  --captions=FILE    write the typed pages to FILE as WebVTT captions, each\n"
           "                     from its first character to its wipe\n"
           "  --quit-at=R        press the window's close button when refresh R ends\n"
           "  --screenshot=R:FILE\n"
           "                     write the screen of refresh R to FILE as a PNG\n"
           "  --screenshot-size=WxH\n"
           "                     the screenshot upscaled in true colour, a whole multiple\n"
           "                     of 320x200 such as 1600x1200 (the video's size), or 4:3\n"
           "                     or 16:9 as for --record-size\n"
           "  --record=FILE      instead of --headless: the run on the virtual machine as a\n"
           "                     video with sound, H.264 and AAC in .mp4, or .mkv, made\n"
           "                     faster than real time\n"
           "  --record-size=WxH  the video's size: a whole multiple of 320x200 (1600x1200),\n"
           "                     or 4:3 or 16:9 such as 1920x1080 (the picture centred)\n"
           "  --record-fps=RATE  pictures a second, up to the display's 70.086 (the\n"
           "                     default), such as 60 for video sites\n"
           "  --record-lossless  lossless video and sound: FFV1 and FLAC in .mkv, or\n"
           "                     lossless H.264 (RGB) and Apple Lossless in .mp4\n"
           "  --record-for=web   a video for video sites: 60 pictures a second, 1920x1080,\n"
           "                     the sound measured and brought to -14 LUFS (at most -1\n"
           "                     dBTP), with captions in it and beside it (FILE.vtt); with\n"
           "                     no --record, to vexil-web.mp4 and vexil-web.vtt\n"
           "  --record-captions  the typed pages as the video's subtitle track (WebVTT in\n"
           "                     .mkv, mov_text in .mp4), as --captions has them\n"
           "  --record-gain=DB   the recording's sound this many dB over the song as\n"
           "                     written, -60 to +12 (default 0: sample for sample)\n"
           "  --force            let the outputs replace existing files or links (never\n"
           "                     what a link points to, nor a folder or device)\n"
           "\n"
           "  --help             show this help and exit\n"
           "  --version          show the version and exit\n";
}

}  // namespace vexil::host
