/*
 * Turns the program's arguments into HostOptions, or throws UsageError at the first thing wrong.
 * parseCommandLine() makes one pass: it looks an option up in the option table, checks whether it
 * takes a value, and lets the OptionRule of the same name store it. Checks that involve several
 * options wait until after the pass, so they do not depend on argument order. They run in a fixed
 * sequence: the web preset can supply a recording's path, the path decides the mode, and the mode
 * decides which options are refused. Plain words end up in the DOS command tail.
 */
#include "host/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <utility>
#include <set>
#include <string_view>

#include "host/audio/opl_emulator.h"
#include "host/desktop/window_choices.h"
#include "host/desktop/window_id.h"
#include "host/pictures/frame_rate.h"
#include "host/pictures/picture_size.h"
#include "host/system/printable_text.h"

namespace vexil::host {

namespace {

// Accepts decimal digits alone, from 0 to max inclusive. from_chars takes no plus sign, blank or
// minus for an unsigned type and reports overflow through ec; the test of ptr against end refuses
// a number with something after it, such as "12x".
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

// An empty path is refused here because the checks after the pass read an empty path as "option
// not given".
std::string parsePath(std::string_view name, std::string_view text) {
    if (text.empty()) throw UsageError("option '--" + std::string(name) + "' needs a file name");
    return std::string(text);
}

OplEmulator parseOplEmulator(std::string_view text) {
    if (const auto emulator = oplEmulatorNamed(text)) return *emulator;
    throw UsageError("bad value for --opl: '" + printable(text) + "' (one of " + oplEmulatorNames() + ")");
}

// R:FILE, the refresh first: a file name may hold colons of its own.
void parseScreenshot(HostOptions& options, std::string_view text) {
    // The first colon splits the text, so "300:a:b.png" gives refresh 300 and the file "a:b.png".
    // With nothing before the colon, parseNumber() gets an empty text and refuses it.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        throw UsageError("bad value for --screenshot: '" + printable(text) + "' (REFRESH:FILE, e.g. 300:running.png)");
    }
    options.headless.machine.screenshotRefresh = parseNumber("screenshot", text.substr(0, colon), kMaxRefresh);
    options.headless.machine.screenshotPath = parsePath("screenshot", text.substr(colon + 1));
}

// Reads refresh numbers separated by commas into a list that never decreases and is never empty.
// Equal neighbours are allowed, so "300,300" gives two entries.
std::vector<std::uint64_t> parseKeyList(std::string_view text) {
    std::vector<std::uint64_t> keys;
    // No keystroke at all would leave the running phase waiting for ever.
    if (text.empty()) throw UsageError("bad value for --keys: no refresh numbers (at least one, such as --keys=300,400)");
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // Without a further comma the item runs to the end of the text. A stray comma, as in
        // "300,", leaves an empty last item, which parseNumber() refuses.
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

// The lookup and the list in the error message use the same table, so a choice added to the table
// is both accepted and named to the user.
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
    // The sign is kept apart and applied at the end, so the digits are summed as a positive
    // number: "-6.25" becomes 6 + 0.2 + 0.05, then -6.25.
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) ++i;
    const auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    // A whole digit has to come first, so "", "-" and ".5" are refused.
    if (!digit(i)) return std::nullopt;
    double value = 0;
    for (; digit(i); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 1e6) return std::nullopt;  // far out of any range, and no overflow
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        // A point needs a digit after it: "6." is refused.
        if (!digit(i)) return std::nullopt;
        for (double place = 0.1; digit(i); ++i, place /= 10) value += (text[i] - '0') * place;
    }
    // Anything left over makes the text no number: "6dB" stops at the d, "1e3" at the e, "6.5.1"
    // at the second point.
    if (i != text.size()) return std::nullopt;
    return negative ? -value : value;
}

// Decibels from the song's own level.
double parseVolume(std::string_view name, std::string_view text) {
    // Text that is no number and a number out of range get the same message. Both limits are
    // themselves allowed.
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
    // A dot counts as the start of an extension only after the last slash: "out/clip.mp4" gives
    // "out/clip.vtt", while in "out.d/clip" the dot belongs to the directory and the result is
    // "out.d/clip.vtt".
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
    // Only the wish is noted here. parseCommandLine() fills in the preset's values after the pass,
    // when it is known which of them were given by hand.
    options.record.forWeb = true;
}

// What each option of the table does to the settings.
struct OptionRule {
    // Without the leading dashes, and spelled exactly as in the option table, since ruleFor()
    // compares the two names.
    std::string_view name;
    // Gets the text after the equals sign, or an empty view for an option that takes no value. It
    // may throw UsageError.
    std::function<void(HostOptions&, std::string_view)> apply;
};

// Built on the first call and kept for the life of the program, so references into it, such as the
// one ruleFor() returns, stay valid. The order of the entries has no effect, because they are
// found by name.
const std::vector<OptionRule>& optionRules() {
    static const std::vector<OptionRule> rules = {
        {"help", [](HostOptions& o, std::string_view) { o.help = true; }},
        {"version", [](HostOptions& o, std::string_view) { o.version = true; }},
        {"headless", [](HostOptions& o, std::string_view) { o.mode = HostMode::Headless; }},
        {"no-card", [](HostOptions& o, std::string_view) { o.headless.cardPresent = false; }},
        {"start-tick",
         [](HostOptions& o, std::string_view v) {
             // The limit of 65535 makes the narrowing to 16 bits lossless.
             o.headless.machine.startTick = static_cast<std::uint16_t>(parseNumber("start-tick", v, 65535));
         }},
        {"keys",
         [](HostOptions& o, std::string_view v) {
             o.headless.machine.keys = parseKeyList(v);
             o.headless.keysGiven = true;
         }},
        {"trace", [](HostOptions& o, std::string_view v) { o.headless.machine.tracePath = parsePath("trace", v); }},
        {"dump", [](HostOptions& o, std::string_view v) { o.headless.machine.dumpPath = parsePath("dump", v); }},
        {"wav", [](HostOptions& o, std::string_view v) { o.headless.wavPath = parsePath("wav", v); }},
        {"captions",
         [](HostOptions& o, std::string_view v) { o.headless.captionsPath = parsePath("captions", v); }},
        {"opl",
         [](HostOptions& o, std::string_view v) {
             // Stored for the virtual machine and the desktop alike, since the mode is not settled
             // until the whole command line has been read.
             o.headless.music.emulator = o.desktop.music.emulator = parseOplEmulator(v);
         }},
        {"dump-from",
         [](HostOptions& o, std::string_view v) {
             o.headless.machine.dumpFrom = parseNumber("dump-from", v, kMaxRefresh);
         }},
        {"quit-at",
         [](HostOptions& o, std::string_view v) { o.headless.machine.quitAt = parseNumber("quit-at", v, kMaxRefresh); }},
        {"dump-to",
         [](HostOptions& o, std::string_view v) { o.headless.machine.dumpTo = parseNumber("dump-to", v, kMaxRefresh); }},
        {"screenshot", parseScreenshot},
        {"screenshot-size",
         [](HostOptions& o, std::string_view v) {
             o.headless.machine.screenshotSize = parseSize("screenshot-size", v);
         }},
        {"record", [](HostOptions& o, std::string_view v) { o.record.path = parsePath("record", v); }},
        {"record-size", [](HostOptions& o, std::string_view v) { o.record.size = parseSize("record-size", v); }},
        {"record-fps", [](HostOptions& o, std::string_view v) { o.record.rate = parseRate(v); }},
        {"record-lossless", [](HostOptions& o, std::string_view) { o.record.lossless = true; }},
        {"record-for", parseRecordTarget},
        {"record-captions", [](HostOptions& o, std::string_view) { o.record.captions = true; }},
        {"record-gain",
         [](HostOptions& o, std::string_view v) { o.record.gainDb = parseVolume("record-gain", v); }},
        {"force",
         [](HostOptions& o, std::string_view) {
             // One option covers both the recording and the files of the virtual machine, each of
             // which has its own flag.
             o.record.replace = true;
             o.headless.machine.force = true;
         }},
        {"fullscreen", [](HostOptions& o, std::string_view) { o.desktop.window.fullscreen = true; }},
        {"scale",
         [](HostOptions& o, std::string_view v) {
             o.desktop.window.scale = parseChoice("scale", v, kScaleChoices);
         }},
        {"aspect",
         [](HostOptions& o, std::string_view v) {
             o.desktop.window.aspect = parseChoice("aspect", v, kAspectChoices);
         }},
        {"render",
         [](HostOptions& o, std::string_view v) {
             o.desktop.window.render = parseChoice("render", v, kRenderChoices);
         }},
        {"filter",
         [](HostOptions& o, std::string_view v) {
             // One look for the window, F12, the screenshot and the video.
             const PictureFilter filter = parseChoice("filter", v, kFilterChoices);
             o.desktop.window.filter = o.headless.machine.screenshotFilter = o.record.filter = filter;
         }},
        {"volume", [](HostOptions& o, std::string_view v) { o.desktop.volumeDb = parseVolume("volume", v); }},
        {"pause-on-focus-loss", [](HostOptions& o, std::string_view) { o.desktop.pauseOnFocusLoss = true; }},
        {"no-config", [](HostOptions& o, std::string_view) { o.desktop.rememberWindow = false; }},
        {"stats", [](HostOptions& o, std::string_view) { o.desktop.stats = true; }},
        {"screensaver", [](HostOptions& o, std::string_view) { o.desktop.saver.mode = SaverMode::FullScreen; }},
        {"window-id",
         [](HostOptions& o, std::string_view v) {
             // The same mode as --root, which leaves the window unset. checkSaver() refuses the
             // two together, so neither can quietly undo the other.
             o.desktop.saver.mode = SaverMode::InWindow;
             o.desktop.saver.window = parseWindowId(v);
             if (!o.desktop.saver.window) {
                 throw UsageError("bad value for --window-id: '" + printable(v) +
                                  "' (an X window's number, such as 0x1a00007 or 27262983)");
             }
         }},
        {"root", [](HostOptions& o, std::string_view) { o.desktop.saver.mode = SaverMode::InWindow; }},
        {"sound", [](HostOptions& o, std::string_view) { o.desktop.saver.sound = true; }},
    };
    return rules;
}

// The rule of an option of the table; every option has one.
const OptionRule& ruleFor(std::string_view name) {
    const auto& rules = optionRules();
    const auto rule = std::find_if(rules.begin(), rules.end(), [&](const OptionRule& r) { return r.name == name; });
    // A logic_error and not a UsageError: the user typed a known option, and it is the two tables
    // that disagree. An option added to the option table needs an entry in optionRules() too.
    if (rule == rules.end()) throw std::logic_error("the option --" + std::string(name) + " has no rule");
    return *rule;
}

// The options given that the host does not take and that say so, in the
// table's order.
std::vector<std::string_view> refusedWithout(unsigned host, const std::set<std::string_view>& seen) {
    // host is a set of bits, and an option is taken if it shares at least one with it. Options
    // without refusedElsewhere are left out of the result even when the host has no use for them.
    // The callers report the first name, so the message follows the table's order and not that of
    // the command line.
    std::vector<std::string_view> refused;
    for (const OptionInfo& option : optionTable()) {
        if (option.refusedElsewhere && !(option.hosts & host) && seen.count(option.name)) refused.push_back(option.name);
    }
    return refused;
}

// Named strings, so the choice of arg in parseCommandLine() is a reference in each of its branches
// and copies no argument.
const std::string kRootOption = "--root";
const std::string kHelpOption = "--help";

// The screen saver's options: one way of being one, in a window of the
// desktop's, and none of the window's choices that it has no use for.
void checkSaver(HostOptions& options, const std::set<std::string_view>& seen) {
    // Collected in the order of this list, whatever the order typed: "--root --window-id=5" is
    // reported as --window-id and --root not going together.
    std::vector<std::string_view> ways;
    for (const std::string_view name : {"screensaver", "window-id", "root"}) {
        if (seen.count(name)) ways.push_back(name);
    }
    SaverSettings& saver = options.desktop.saver;
    // Without a way of being a screen saver, only --sound is left to refuse; the window's settings
    // stay untouched.
    if (ways.empty()) {
        if (saver.sound) throw UsageError("option '--sound' works only with --screensaver, --window-id or --root");
        return;
    }
    const std::string way = "--" + std::string(ways.front());
    if (ways.size() > 1) throw UsageError(way + " and --" + std::string(ways[1]) + " do not go together");
    // Relies on the mode being final: --record has already turned it into Record, so a screen
    // saver with --record is refused here as well as one with --headless.
    if (options.mode != HostMode::Desktop) throw UsageError(way + " works only on the desktop, not on the virtual machine");
    if (!options.words.empty()) {
        throw UsageError(way + " takes no words for the DOS command line (the screen saver never checks for a sound card)");
    }
    for (const OptionInfo& option : optionTable()) {
        // Picks the options that the ordinary window takes and the screen saver does not, provided
        // they were given.
        if ((option.hosts & kInWindow) && !(option.hosts & kInSaver) && seen.count(option.name)) {
            throw UsageError("option '--" + std::string(option.name) + "' does not go with " + way);
        }
    }
    if (saver.mode == SaverMode::InWindow && options.desktop.window.render == RenderPath::Gpu) {
        throw UsageError("--render=gpu does not go with " + way + " (a window of another program is drawn on its surface)");
    }
    // The saver's window is the whole screen or another program's: nothing of it is remembered.
    options.desktop.rememberWindow = false;
    if (saver.mode == SaverMode::FullScreen) options.desktop.window.fullscreen = true;
}

}  // namespace

// Throws UsageError at the first problem found. --help and --version only set a flag and do not
// end the pass, so a mistake elsewhere on the line is still reported.
HostOptions parseCommandLine(const std::vector<std::string>& args) {
    HostOptions options;
    // Holds the names from the option table, not slices of the arguments. It tells an option that
    // was given from a setting that merely has its default.
    std::set<std::string_view> seen;
    // Set by a bare "--". From then on each argument is a word, even -root, -h or one that looks
    // like an option.
    bool wordsOnly = false;
    for (const std::string& given : args) {
        // XScreenSaver's hacks have long taken -root with one dash, and -h
        // is the help everywhere (a DOS command tail of -h meant nothing).
        const std::string& arg = wordsOnly         ? given
                                 : given == "-root" ? kRootOption
                                 : given == "-h"    ? kHelpOption
                                                    : given;
        // rfind() from position 0 asks only whether the argument starts with two dashes. Anything
        // else is a word, including "-x" with its single dash.
        if (wordsOnly || arg.rfind("--", 0) != 0) {
            options.words.push_back(arg);
            continue;
        }
        // This first "--" is dropped. A second one is caught by the test above and kept as a word.
        if (arg == "--") {
            wordsOnly = true;
            continue;
        }
        const std::string_view body = std::string_view(arg).substr(2);
        // Only the first equals sign separates: "--wav=a=b.wav" has the name "wav" and the value
        // "a=b.wav". Without one, eq is npos and the name is the whole body.
        const std::size_t eq = body.find('=');
        const std::string_view name = body.substr(0, eq);
        const OptionInfo* option = optionNamed(name);
        if (!option) throw UsageError("unknown option '--" + printable(name) + "'");
        // "--wav" stops here, but "--wav=" passes with an empty value, and it is left to the
        // option's own parser to refuse that.
        if (option->takesValue() && eq == std::string_view::npos) {
            throw UsageError("option '--" + std::string(name) + "' needs a value (--" + std::string(name) + "=...)");
        }
        if (!option->takesValue() && eq != std::string_view::npos) {
            throw UsageError("option '--" + std::string(name) + "' takes no value");
        }
        // Comes before the rule is applied, so a rule runs at most once and no later value can
        // replace an earlier one.
        if (!seen.insert(option->name).second) throw UsageError("option '--" + std::string(name) + "' given twice");
        ruleFor(option->name).apply(options, eq == std::string_view::npos ? std::string_view() : body.substr(eq + 1));
    }
    const VirtualMachineConfig& machine = options.headless.machine;
    // Either bound may have been given alone, in which case it is compared with the other's
    // default. Equal bounds pass.
    if (machine.dumpFrom > machine.dumpTo) throw UsageError("--dump-from is after --dump-to");
    if (machine.screenshotPath.empty() && machine.screenshotSize) {
        throw UsageError("--screenshot-size needs --screenshot=R:FILE");
    }
    // Asked of seen and not of the settings, because the preset below must leave alone what was
    // typed, even where it equals a default.
    const bool recordSizeGiven = seen.count("record-size") != 0;
    const bool recordRateGiven = seen.count("record-fps") != 0;
    const bool recordGainGiven = seen.count("record-gain") != 0;
    // The web preset is exempt, since it brings a file name of its own.
    if (options.record.path.empty() && !options.record.forWeb &&
        (recordSizeGiven || recordRateGiven || recordGainGiven || options.record.lossless || options.record.captions)) {
        // Names one option even when several were given: with --record-fps=30 and
        // --record-lossless the message speaks of --record-fps.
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
        // A gain given by hand wins over the levelling: "--record-for=web --record-gain=3" leaves
        // normalise off.
        options.record.normalise = !recordGainGiven;
        // The captions in the video, and as a file beside it, which some
        // video sites take instead.
        options.record.captions = true;
        // Needs the recording's path, so it follows the line that fills that in. "--record-for=web
        // --record=out/clip.mp4" puts the captions in "out/clip.vtt", unless --captions names
        // another file.
        if (options.headless.captionsPath.empty()) options.headless.captionsPath = captionsBeside(options.record.path);
    }
    // A recording is made on the virtual machine, with or without --headless.
    if (!options.record.path.empty()) options.mode = HostMode::Record;
    // The virtual machine's settings would be silently ignored by the desktop.
    if (options.mode == HostMode::Desktop) {
        // Throws for the first name, so the loop never takes a second turn. An empty list means
        // nothing was refused.
        for (const std::string_view name : refusedWithout(kInWindow, seen)) {
            throw UsageError("option '--" + std::string(name) + "' works only with --headless or --record");
        }
    }
    // Comes after the mode is settled and before the check of the window's options, so --headless
    // with --screensaver gets the screen saver's own message.
    checkSaver(options, seen);
    // And the window's by the virtual machine.
    if (options.mode == HostMode::Headless || options.mode == HostMode::Record) {
        for (const std::string_view name : refusedWithout(kOnVirtualMachine, seen)) {
            throw UsageError("option '--" + std::string(name) + "' works only in the window, not with --headless or --record");
        }
    }
    // On the virtual machine the look is that of its pictures.
    if (options.mode == HostMode::Headless && seen.count("filter") && machine.screenshotPath.empty()) {
        // Applies to Headless alone: in Record mode the filter has the video to work on.
        throw UsageError("--filter needs --screenshot=R:FILE or --record=FILE with --headless");
    }
    for (const std::string_view name : {"dump-from", "dump-to"}) {
        if (seen.count(name) && machine.dumpPath.empty()) throw UsageError("--" + std::string(name) + " needs --dump=FILE");
    }
    // Both hosts get the same words; a screen saver then replaces the desktop's tail with " N".
    options.headless.machine.tail = options.desktop.tail = makeCommandTail(options.words);
    // A screen saver starts at once, without the sound-card check.
    if (options.desktop.saver.mode != SaverMode::Off) options.desktop.tail = makeCommandTail({"N"});
    // Keeps the table's names, so -h is recorded as "help" and -root as "root".
    for (const std::string_view name : seen) options.desktop.named.emplace(name);
    return options;
}

// Builds the tail as DOS lays it out: a space before each word, a length, and a carriage return
// that the length does not count. {"N", "x"} gives " N x" with length 4 and the return at index 4;
// no words give length 0 and the return at index 0.
CommandTail makeCommandTail(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) {
        // The rest would be cut off anyway, so a long list of words does not grow the string for
        // nothing.
        if (text.size() >= CommandTail::kMaxLength) break;
        text += ' ';
        text += w;
    }
    // The last word added may overshoot the limit, and the cut can fall in the middle of it.
    if (text.size() > CommandTail::kMaxLength) text.resize(CommandTail::kMaxLength);
    CommandTail tail;
    tail.length = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), tail.text.begin());
    // At the full length this writes index kMaxLength, so the text array has to have room for one
    // character more than the limit.
    tail.text[text.size()] = 0x0D;
    return tail;
}

}  // namespace vexil::host
