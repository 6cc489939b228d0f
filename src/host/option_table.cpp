/*
 * Holds the constant tables of option sections and options, and makes three texts from them: the
 * --help output, the manual page's OPTIONS section and a bash completion script. An option names
 * its section by index, so the first two texts walk the sections in order and pick out the options
 * with that number. Small helpers build one label, row or tag at a time. The tables do not change
 * at run time: the accessors refer straight into them, and each text is built afresh on every
 * call.
 */
#include "host/option_table.h"

#include <algorithm>
#include <array>

#include "host/audio/opl_emulator.h"

// The web page prints neither the help nor the manual: its build leaves
// their texts out (VEXIL_OPTION_DOCS=0), and the page is not the larger for
// them.
#ifndef VEXIL_OPTION_DOCS
#define VEXIL_OPTION_DOCS 1
#endif
#if VEXIL_OPTION_DOCS
#define DOC(text) text
#else
// An empty literal rather than nothing, so every entry keeps its number and order of initializers
// and the tables compile in both builds. Names, arguments, hosts and section numbers stand outside
// DOC, so looking an option up by name works the same either way.
#define DOC(text) ""
#endif

namespace vexil::host {

namespace {

// An entry's position is the number options give as their section: 0 is the window, 1 the screen
// saver, up to 5 for ending a run. Inserting or moving an entry means renumbering kOptions. The
// help, intro and outro texts are appended as they are, so one that is not empty must end in a
// newline, or the next row or roff request would continue its last line. The last entry has no
// options and gives the manual a heading and a paragraph.
constexpr std::array<OptionSection, 6> kSections = {{
    {DOC("In a window, with sound (the default). Alt+Enter or F11 switches to full screen\nand back, F12 saves a picture of the screen in the current folder, Pause holds\nthe show until the next key, Ctrl+M mutes or unmutes the music, Ctrl+minus and\nCtrl+plus (or Ctrl+equals) turn it down and up 3 dB; none of them reaches the\nintro. Closing the window, Ctrl+C, SIGTERM, SIGHUP or SIGQUIT hurry the intro\nto its farewell. The window's size, place, full screen, scale, aspect and\nfilter are remembered in $XDG_CONFIG_HOME/vexil/vexil.conf\n(~/.config/vexil/vexil.conf); the options given here win.\n"),
     DOC("In a window"),
     DOC(R"roff(These are refused with
.B \-\-headless
and
.BR \-\-record .
)roff"),
     DOC(R"roff()roff"),
     true},
    {DOC("As a screen saver: the intro's pages for as long as it runs, silent, without\nthe sound-card check, the closing phase or the farewell, then exit 0:\n"),
     DOC("As a screen saver"),
     DOC(R"roff(The intro's running phase, its ten pages looping for as long as the saver
runs, without the sound-card check and silent unless
.BR \-\-sound .
The saver ends at once with exit status 0: the closing phase, the end screen
and the farewell are not shown, and nothing is remembered of the window.
The options of the window's looks
.RB ( \-\-scale ,
.BR \-\-aspect ,
.BR \-\-filter ,
.BR \-\-render=surface )
and
.B \-\-volume
work as in a window; no words for the command tail are taken.
)roff"),
     DOC(R"roff(.PP
To use it with XScreenSaver, add the line
.RS
.B vexil \-\-root
.RE
to the
.B programs:
list in
.IR ~/.xscreensaver ;
XScreenSaver's settings then list VEXIL with its options, from
.IR /usr/share/xscreensaver/config/vexil.xml .
The package also installs
.I /usr/libexec/xscreensaver/vexil
beside XScreenSaver's own hacks and a desktop entry for screen savers in
.IR /usr/share/applications/screensavers/ .
)roff"),
     true},
    {DOC("In a window and on the virtual machine:\n"),
     DOC("In a window and on the virtual machine"),
     DOC(R"roff()roff"),
     DOC(R"roff()roff"),
     true},
    {DOC("On the virtual machine (deterministic, no window, no sound device), with\n--headless or --record; the options below need one of them:\n"),
     DOC("On the virtual machine"),
     DOC(R"roff()roff"),
     DOC(R"roff()roff"),
     true},
    {DOC(""),
     DOC("Others"),
     DOC(R"roff()roff"),
     DOC(R"roff()roff"),
     true},
    {DOC(""),
     DOC("Ending a run on the virtual machine"),
     DOC(R"roff(SIGINT (Ctrl+C), SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM and every
other signal that would end the program and can be caught press the window's
close button: the intro hurries to its farewell, every file is completed and
the program exits normally.
A second signal ends it at once; the files of the run are then not written.
Once the files have begun to be renamed into place it waits until all of them
are, so the names hold either every old file or every new one.
)roff"),
     DOC(R"roff()roff"),
     false},
}};

// Table order is the order of rows within a section and of words in the completion script. A help
// text must not end in a newline, because helpRow adds it; a manual paragraph must. An argument
// containing FILE also puts the option in the file branch of the completion script. The last two
// initializers appear where the label or tag built from name and argument would not do: root,
// screenshot and record-for.
constexpr auto kOptions = std::to_array<OptionInfo>({
    {"fullscreen", "", kInWindow, true, 0,
     DOC("start in full screen"),
     DOC(R"roff(Start in full screen.
)roff")},
    {"scale", "MODE", kInWindow | kInSaver, true, 0,
     DOC("sharp (default: whole-pixel upscale, then smoothed to fit),\nnearest, or integer (whole multiples only)"),
     DOC(R"roff(.B sharp
(the default) upscales by a whole factor and smooths only the remaining step,
so pixels stay crisp at any window size;
.B nearest
repeats pixels without any smoothing;
.B integer
uses whole multiples only and leaves a black border around them.
)roff")},
    {"aspect", "SHAPE", kInWindow | kInSaver, true, 0,
     DOC("4:3 (default: as on a 4:3 monitor) or square (1:1 pixels)"),
     DOC(R"roff(.B 4:3
(the default) shows the picture as a 4:3 monitor did, each pixel 5 wide and
6 high; with
.BR \-\-scale=integer ,
the whole factors whose ratio comes closest to that.
.B square
shows square pixels.
)roff")},
    {"render", "PATH", kInWindow | kInSaver, true, 0,
     DOC("auto (default), gpu (the accelerated renderer) or surface\n(the plain window surface, cheapest without a GPU)"),
     DOC(R"roff(.B auto
(the default) uses the accelerated renderer with vsync when the machine has a
GPU, and the plain window surface otherwise;
.B gpu
and
.B surface
choose one.
)roff")},
    {"filter", "LOOK", kInWindow | kInSaver | kOnVirtualMachine, true, 0,
     DOC("none (default) or crt (scan lines and glow, as on a VGA\nmonitor), also for F12, --screenshot and --record"),
     DOC(R"roff(.B none
(the default) shows the picture as it is;
.B crt
as a VGA monitor showed it: scan lines with dark gaps between them and the
beam glowing a little along each line.
A VGA monitor drew mode 13h's 200 lines twice each; in a picture at least 800
pixels high each of the 400 scan lines has its own gap, in a smaller one each
doubled pair shows as one line.
F12's pictures take the window's look.
With
.B \-\-screenshot
or
.B \-\-record
the pictures of the run take it: drawn as the window draws them at that size
with
.BR \-\-scale=integer ,
and a screenshot with it is always upscaled in true colour (1600x1200 unless
.B \-\-screenshot\-size
says otherwise).
)roff")},
    {"volume", "DB", kInWindow | kInSaver, true, 0,
     DOC("the music's level, -60 to +12 dB (default 0: as written)"),
     DOC(R"roff(The music's level in dB from the song's own, \-60 to +12 (such as \-6 or
+3).
It changes what is heard only: the virtual machine's sound is always the
song's own.
)roff")},
    {"pause-on-focus-loss", "", kInWindow, true, 0,
     DOC("pause while the window does not have the keyboard focus"),
     DOC(R"roff(Pause while the window does not have the keyboard focus, and go on when it has
it again.
Without it the intro plays on, in a corner of the screen say.
)roff")},
    {"no-config", "", kInWindow | kInSaver, true, 0,
     DOC("neither read nor write the remembered window"),
     DOC(R"roff(Neither read nor write the remembered window (see
.BR FILES ).
)roff")},
    {"stats", "", kInWindow | kInSaver, true, 0,
     DOC("print refresh, present and audio figures to stderr at exit"),
     DOC(R"roff(At exit, print to standard error the intro's refreshes per second, the
presents per second, the presentation path taken and the audio output's rate,
buffer size, callbacks and underruns.
)roff")},
    {"screensaver", "", kInSaver, false, 1,
     DOC("the whole screen; a key, a mouse button or a movement of\nthe mouse beyond a few pixels ends it at once"),
     DOC(R"roff(Full screen on the display the mouse pointer is on, the pointer hidden.
Any key, mouse button or wheel, or a movement of the pointer of more than 10
pixels from where it stood ends it; the keys of the window
(F11, Pause, ...) are keys like any other here.
For a screen locker or an idle timer that runs a program, such as
.BR "xss\-lock \-\- vexil \-\-screensaver" .
)roff")},
    {"window-id", "ID", kInSaver, false, 1,
     DOC("as an XScreenSaver hack: draw into the X window ID (0x...\nor decimal), take no input, end at once on SIGTERM"),
     DOC(R"roff(As an XScreenSaver hack: draw into the X window
.I ID
(hexadecimal after 0x, or decimal) of another program, fitted to it by the
same rules as the window's picture and again whenever its size changes, always
on its plain surface.
It takes no input from the window: the program that owns it decides when the
saver ends, with SIGTERM (or SIGINT, SIGHUP, SIGQUIT), which ends it at once.
When the window is destroyed under it, it ends too, with exit status 0.
)roff")},
    {"root", "", kInSaver, false, 1,
     DOC("the same in the window XScreenSaver names in\nXSCREENSAVER_WINDOW, or else on the root window"),
     DOC(R"roff(The same, in the window XScreenSaver names in
.BR XSCREENSAVER_WINDOW ,
or on the root window when that is not set: the way XScreenSaver runs its
hacks.
.B \-root
with one dash is an option, not a word for the command tail, unless it comes
after a lone
.BR \-\- .
)roff"),
     "--root, -root", DOC(R"roff(.BR \-\-root ", " \-root)roff")},
    {"sound", "", kInSaver, false, 1,
     DOC("play the music too"),
     DOC(R"roff(The screen saver plays the music too, if there is an audio output; without
one it stays silent and says nothing.
)roff")},
    {"opl", "NAME", kInWindow | kInSaver | kOnVirtualMachine, false, 2,
     DOC("the OPL2 emulator: {emulators}"),
     DOC(R"roff(The OPL2 emulator the music plays on:
.B nuked
(the default),
.BR dosbox ,
.B mame
or
.BR ken .
)roff")},
    {"headless", "", kOnVirtualMachine, false, 3,
     DOC("run on the virtual machine and print the farewell"),
     DOC(R"roff(Run on a deterministic virtual machine in virtual time: no window, no sound
device; the farewell goes to standard output.
The options below work only with it or with
.BR \-\-record .
)roff")},
    {"no-card", "", kOnVirtualMachine, true, 3,
     DOC("the virtual machine has no sound card"),
     DOC(R"roff(The virtual machine has no sound card.
)roff")},
    {"start-tick", "N", kOnVirtualMachine, true, 3,
     DOC("the virtual clock's tick count at start (0..65535)"),
     DOC(R"roff(The virtual clock's tick count at start (0..65535).
)roff")},
    {"keys", "R1,R2,...", kOnVirtualMachine, true, 3,
     DOC("keystrokes at the ends of these refreshes (0: typed ahead)"),
     DOC(R"roff(Keystrokes at the ends of these refreshes (0: typed ahead); at least one.
)roff")},
    {"trace", "FILE", kOnVirtualMachine, true, 3,
     DOC("write every machine and music call to FILE"),
     DOC(R"roff(Write every machine and music call to
.IR FILE .
)roff")},
    {"dump", "FILE", kOnVirtualMachine, true, 3,
     DOC("write the palette and screen of every presented refresh"),
     DOC(R"roff(Write the palette and screen of every presented refresh to
.IR FILE .
)roff")},
    {"dump-from", "R", kOnVirtualMachine, true, 3,
     DOC("dump only refreshes from R on"),
     DOC(R"roff(Dump only the refreshes from
.I R
on; it needs
.BR \-\-dump .
)roff")},
    {"dump-to", "R", kOnVirtualMachine, true, 3,
     DOC("dump only refreshes up to R"),
     DOC(R"roff(Dump only the refreshes up to
.IR R ;
it needs
.BR \-\-dump .
)roff")},
    {"wav", "FILE", kOnVirtualMachine, true, 3,
     DOC("write the music of the whole run to FILE (16-bit PCM WAV)"),
     DOC(R"roff(Write the music of the whole run to
.I FILE
as a 16-bit PCM WAV file.
)roff")},
    {"captions", "FILE", kOnVirtualMachine, true, 3,
     DOC("write the typed pages to FILE as WebVTT captions, each\nfrom its first character to its wipe"),
     DOC(R"roff(Write the typed pages to
.I FILE
as WebVTT captions: each page's lines in capitals, with \(lq.\(rq as the
star it draws, from the refresh its first character appears to its wipe,
and the end screen's credits last.
)roff")},
    {"quit-at", "R", kOnVirtualMachine, true, 3,
     DOC("press the window's close button when refresh R ends"),
     DOC(R"roff(Press the window's close button when refresh
.I R
ends.
)roff")},
    {"screenshot", "R:FILE", kOnVirtualMachine, true, 3,
     DOC("write the screen of refresh R to FILE as a PNG"),
     DOC(R"roff(Write the screen of refresh
.I R
to
.I FILE
as a PNG image.
)roff"),
     "", DOC(R"roff(.BI \-\-screenshot= R : FILE)roff")},
    {"screenshot-size", "WxH", kOnVirtualMachine, true, 3,
     DOC("the screenshot upscaled in true colour, a whole multiple\nof 320x200 such as 1600x1200 (the video's size), or 4:3\nor 16:9 as for --record-size"),
     DOC(R"roff(The screenshot upscaled in true colour to a whole multiple of 320 x 200, such
as 1600x1200, or to a 4:3 or 16:9 size as for
.BR \-\-record\-size .
)roff")},
    {"record", "FILE", kOnVirtualMachine, false, 3,
     DOC("instead of --headless: the run on the virtual machine as a\nvideo with sound, H.264 and AAC in .mp4, or .mkv, made\nfaster than real time"),
     DOC(R"roff(Instead of
.BR \-\-headless :
render the run on the virtual machine to a video with sound, H.264 and AAC in
.IR .mp4 ,
or
.IR .mkv ,
faster than real time.
)roff")},
    {"record-size", "WxH", kOnVirtualMachine, false, 3,
     DOC("the video's size: a whole multiple of 320x200 (1600x1200),\nor 4:3 or 16:9 such as 1920x1080 (the picture centred)"),
     DOC(R"roff(The video's size: a whole multiple of 320 x 200 (1600x1200 by default), each
screen pixel a block shown at 4:3; or a 4:3 or 16:9 size with even sides of
at least 320 x 200, such as 1920x1080, 2560x1440 or 3840x2160, where the 4:3
picture stands centred between black bars, upscaled by whole pixels and then
area-averaged to the exact size.
)roff")},
    {"record-fps", "RATE", kOnVirtualMachine, false, 3,
     DOC("pictures a second, up to the display's 70.086 (the\ndefault), such as 60 for video sites"),
     DOC(R"roff(Pictures a second, above 0 and at most the display's 70.086 (the default):
a whole number, a decimal such as 59.94, or a fraction such as 60000/1001.
Each picture shows the refresh on the display at its presentation time; the
sound is unchanged.
)roff")},
    {"record-lossless", "", kOnVirtualMachine, false, 3,
     DOC("lossless video and sound: FFV1 and FLAC in .mkv, or\nlossless H.264 (RGB) and Apple Lossless in .mp4"),
     DOC(R"roff(Lossless video and sound: FFV1 and FLAC in
.IR .mkv ,
or lossless H.264 (RGB) and Apple Lossless in
.IR .mp4 .
)roff")},
    {"record-for", "web", kOnVirtualMachine, false, 3,
     DOC("a video for video sites: 60 pictures a second, 1920x1080,\nthe sound measured and brought to -14 LUFS (at most -1\ndBTP), with captions in it and beside it (FILE.vtt); with\nno --record, to vexil-web.mp4 and vexil-web.vtt"),
     DOC(R"roff(A video for video sites: 60 pictures a second, 1920x1080, AAC at 384 kb/s,
and the sound measured over the whole run and brought to \-14 LUFS
integrated, with a limiter holding the true peak under \-1 dBTP.
.BR \-\-record\-fps ,
.B \-\-record\-size
and
.B \-\-record\-gain
still choose. The captions are the video's subtitle track and go beside it too, as
.I FILE.vtt
(or where
.B \-\-captions
says); without
.BR \-\-record ,
the files are
.I vexil\-web.mp4
and
.IR vexil\-web.vtt .
)roff"),
     "", DOC(R"roff(.B \-\-record\-for=web)roff")},
    {"record-captions", "", kOnVirtualMachine, false, 3,
     DOC("the typed pages as the video's subtitle track (WebVTT in\n.mkv, mov_text in .mp4), as --captions has them"),
     DOC(R"roff(The typed pages as the video's subtitle track, WebVTT in
.I .mkv
and mov_text in
.IR .mp4 ,
timed as
.B \-\-captions
has them.
)roff")},
    {"record-gain", "DB", kOnVirtualMachine, false, 3,
     DOC("the recording's sound this many dB over the song as\nwritten, -60 to +12 (default 0: sample for sample)"),
     DOC(R"roff(The recording's sound this many decibels over the song as written, \-60 to
+12; every sample is scaled, rounded and clamped to 16 bits. By default the
sound is the run's, sample for sample.
)roff")},
    {"force", "", kOnVirtualMachine, false, 3,
     DOC("let the outputs replace existing files or links (never\nwhat a link points to, nor a folder or device)"),
     DOC(R"roff(Let the outputs replace existing files (see
.BR FILES ).
)roff")},
    {"help", "", kInWindow | kInSaver | kOnVirtualMachine, false, 4,
     DOC("show this help and exit"),
     DOC(R"roff(Show the options and exit.
)roff")},
    {"version", "", kInWindow | kInSaver | kOnVirtualMachine, false, 4,
     DOC("show the version and exit"),
     DOC(R"roff(Show the version and exit.
)roff")},
});

// Not wrapped in DOC, so it stays in a build without the other texts. Its closing newline and the
// one usageText puts before each section together make the empty line between them.
constexpr std::string_view kUsageHead =
    "Usage: vexil [OPTION]... [--] [WORD]...\n"
    "Plays the VEXIL intro. The words form the DOS command tail: N (or n) as the\n"
    "first word skips the sound-card check.\n";

// The help's text column: a label too wide for it has a line of its own.
constexpr std::size_t kHelpColumn = 21;

// "nuked (the default), dosbox, mame, ken"
std::string oplEmulatorChoices() {
    std::string choices;
    // Names and order come from oplEmulators(), so the help follows that list by itself. The
    // manual paragraph of opl in kOptions spells the names out and has to be edited by hand.
    for (const OplEmulatorInfo& info : oplEmulators()) {
        if (!choices.empty()) choices += ", ";
        choices += info.name;
        if (info.emulator == kDefaultOplEmulator) choices += " (the default)";
    }
    return choices;
}

// Makes the left column of a help row. An explicit helpLabel wins, as for root, which shows -root
// too; otherwise name and argument are joined, so scale with MODE gives --scale=MODE and
// fullscreen gives --fullscreen.
std::string helpLabel(const OptionInfo& option) {
    if (!option.helpLabel.empty()) return std::string(option.helpLabel);
    std::string label = "--";
    label += option.name;
    if (option.takesValue()) {
        label += '=';
        label += option.argument;
    }
    return label;
}

// Lays an option out as label and text, the text starting kHelpColumn characters in on every line.
// All indentation is added here; the line breaks are the table's own and do not adapt to another
// column.
std::string helpRow(const OptionInfo& option) {
    std::string text(option.help);
    const std::string placeholder = "{emulators}";
    if (const auto at = text.find(placeholder); at != std::string::npos) {
        text.replace(at, placeholder.size(), oplEmulatorChoices());
    }
    const std::string indent(kHelpColumn, ' ');
    std::string row = "  ";
    row += helpLabel(option);
    // The two leading spaces count with the label: --scale=MODE makes 14, so 7 spaces fill it up
    // to 21. The comparison is strict to keep at least one space between the columns:
    // --screenshot=R:FILE makes exactly 21 and would touch its text, which therefore starts on the
    // next line.
    if (row.size() < kHelpColumn) {
        row.append(kHelpColumn - row.size(), ' ');
    } else {
        row += '\n';
        row += indent;
    }
    // Indenting after each newline puts continuation lines under the first. A text that ended in a
    // newline would leave a line of 21 spaces behind it.
    for (const char c : text) {
        row += c;
        if (c == '\n') row += indent;
    }
    return row + "\n";
}

// groff reads a plain '-' as a hyphen; option names want the minus sign.
std::string roffName(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // The dash itself is still copied after the backslash, so dump-from becomes dump\-from.
        // Nothing else is escaped: a backslash or space in the text would reach roff as it is.
        if (c == '-') out += '\\';
        out += c;
    }
    return out;
}

// Makes the line that .TP takes as its tag. An explicit manualTag must be complete roff, request
// and escapes included. The value of record-for is typed literally, so its tag is bold throughout;
// screenshot needs R and FILE in italics with a bold colon between.
std::string manualTag(const OptionInfo& option) {
    if (!option.manualTag.empty()) return std::string(option.manualTag);
    const std::string name = roffName("--" + std::string(option.name));
    // The .BI request sets its words in bold and italic by turns and prints no space between them.
    // The equals sign is joined to the name to stay bold: .BI \-\-trace= FILE shows as
    // --trace=FILE.
    return option.takesValue() ? ".BI " + name + "= " + roffName(option.argument) : ".B " + name;
}

}  // namespace

// The span refers to a constant array that lives as long as the program, so callers may keep it.
std::span<const OptionSection> optionSections() { return kSections; }

std::span<const OptionInfo> optionTable() { return kOptions; }

// Expects the bare name: trace is found, while --trace and trace=out give null. The pointer refers
// into kOptions, stays valid for the whole run and is not the caller's to delete.
const OptionInfo* optionNamed(std::string_view name) {
    // The whole name has to match, letter case included, which keeps record apart from
    // record-size. If two entries shared a name, the first would be found.
    const auto it = std::find_if(kOptions.begin(), kOptions.end(), [&](const OptionInfo& o) { return o.name == name; });
    return it == kOptions.end() ? nullptr : &*it;
}

// Scans the whole table once for each section shown, so an option appears under its section
// wherever it stands in kOptions, and options of one section keep their table order.
std::string usageText() {
    std::string text(kUsageHead);
    for (std::size_t s = 0; s < kSections.size(); ++s) {
        // Skipped before the empty line is written, so the section leaves no gap. Options placed
        // in such a section would be missing from the help too.
        if (!kSections[s].inHelp) continue;
        text += "\n";
        text += kSections[s].help;
        for (const OptionInfo& option : kOptions) {
            // The cast is there because section is an int and s is unsigned. An option whose
            // number lies outside kSections matches in no pass: optionNamed would find it, but
            // neither the help nor the manual would show it.
            if (option.section == static_cast<int>(s)) text += helpRow(option);
        }
    }
    return text;
}

// Takes every section, those kept out of --help too. The result ends in a newline, so
// vexil_option_docs can put it straight before the next heading. That program finds the old
// section's end at the next line beginning with .SH and a space, so no text in the tables may
// contain such a line, or a later rewrite would stop there and leave old text behind.
std::string manualOptionsSection() {
    std::string page = ".SH OPTIONS\n";
    for (std::size_t s = 0; s < kSections.size(); ++s) {
        page += ".SS " + std::string(kSections[s].manualTitle) + "\n";
        page += kSections[s].manualIntro;
        for (const OptionInfo& option : kOptions) {
            if (option.section != static_cast<int>(s)) continue;
            // After .TP the next line is the tag and what follows is its indented paragraph, so
            // the order is fixed. The paragraph's closing newline keeps the next .TP at the start
            // of a line, where roff recognises requests.
            page += ".TP\n" + manualTag(option) + "\n";
            page += option.manual;
        }
        // Follows the last option's indented paragraph and would be read as part of it, so the
        // screen saver's outro opens with .PP to return to the normal margin.
        page += kSections[s].manualOutro;
    }
    return page;
}

// Collects two lists in one pass and pastes them into a fixed bash function: names completes a
// word that begins with a dash, fileOptions is the case pattern that offers file names after an
// equals sign. Both are inserted as they stand, so option names must hold no characters special to
// bash.
std::string bashCompletion() {
    std::string names;
    std::string fileOptions;
    for (const OptionInfo& option : kOptions) {
        if (!names.empty()) names += ' ';
        // The equals sign marks an option that takes a value. When the one match left ends in it,
        // the script drops the space bash would add, so the value can be typed right behind.
        names += "--" + std::string(option.name) + (option.takesValue() ? "=" : "");
        // FILE anywhere in the argument counts, so R:FILE qualifies as well. After the equals sign
        // of other options the script proposes nothing. At least one option must qualify, because
        // an empty pattern would be a syntax error in the script's case.
        if (option.argument.find("FILE") != std::string_view::npos) {
            if (!fileOptions.empty()) fileOptions += '|';
            // No equals sign here, because the case compares the option's word alone. The pattern
            // becomes --trace|--dump|--wav|--captions|--screenshot|--record.
            fileOptions += "--" + std::string(option.name);
        }
    }
    // bash breaks words at '=': "--trace=ou" reaches it as --trace, =, ou.
    return "# bash completion for vexil, made from its table of options\n"
           "_vexil() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} option=\n"
           "    if [[ $cur == = ]]; then\n"
           "        option=${COMP_WORDS[COMP_CWORD-1]} cur=\n"
           "    elif [[ $COMP_CWORD -ge 2 && ${COMP_WORDS[COMP_CWORD-1]} == = ]]; then\n"
           "        option=${COMP_WORDS[COMP_CWORD-2]}\n"
           "    fi\n"
           "    if [[ -n $option ]]; then\n"
           "        case $option in\n"
           "            " + fileOptions + ") compopt -o filenames; COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n"
           "        esac\n"
           "        return\n"
           "    fi\n"
           "    [[ $cur == -* ]] || return\n"
           "    COMPREPLY=($(compgen -W \"" + names + "\" -- \"$cur\"))\n"
           "    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace\n"
           "}\n"
           "complete -F _vexil vexil\n";
}

}  // namespace vexil::host
