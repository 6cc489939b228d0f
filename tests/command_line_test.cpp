/*
 * Feeds argument lists to parseCommandLine and compares what comes back with figures written out
 * by hand. An accepted line yields one options object, whose mode, words, headless, record and
 * desktop parts are checked field by field; a refused one must throw UsageError, and the text of
 * what() is checked too. Tables hold the cases where many inputs follow one rule, and each failure
 * message carries the input that caused it. No test depends on another, since each call parses its
 * own list from scratch.
 */
#include <gtest/gtest.h>

#include "host/command_line.h"

namespace {

using vexil::host::parseCommandLine;
using vexil::host::UsageError;

// The lone "--" ends the options and is not itself kept as a word. Words may stand before, between
// and after the options and keep their order.
TEST(CommandLine, OptionsUpToALoneDoubleDashAndWordsAnywhere) {
    const auto o = parseCommandLine({"N", "--headless", "--keys=0,5,5", "x", "--", "--no-card", "y"});
    EXPECT_EQ(o.mode, vexil::host::HostMode::Headless);
    // The --no-card here follows the "--", so it ends up in words as plain text and the card stays
    // present.
    EXPECT_TRUE(o.headless.cardPresent);
    // An ASSERT ends the test at once, so the list is not compared when the flag that says it was
    // given is missing.
    ASSERT_TRUE(o.headless.keysGiven);
    // Equal neighbours are legal and both stay: "0,5,5" gives three entries, not two.
    EXPECT_EQ(o.headless.machine.keys, (std::vector<std::uint64_t>{0, 5, 5}));
    EXPECT_EQ(o.words, (std::vector<std::string>{"N", "x", "--no-card", "y"}));
}

TEST(CommandLine, SingleDashArgumentsAreWords) {
    // One dash does not make an option: "-n" stays a word with its dash, as "/N" does with its
    // slash. The exception is "-root", tested with the screen saver's options.
    const auto o = parseCommandLine({"-n", "/N"});
    EXPECT_EQ(o.words, (std::vector<std::string>{"-n", "/N"}));
}

TEST(CommandLine, ValuesAreParsed) {
    const auto o = parseCommandLine({"--headless", "--start-tick=65535", "--trace=t.txt", "--dump=d.bin", "--dump-from=3",
                                     "--dump-to=9", "--keys=7"});
    // 65535 is the largest number that 16 unsigned bits can hold, so this case sits at the very
    // end of that range.
    EXPECT_EQ(o.headless.machine.startTick, 65535);
    EXPECT_EQ(o.headless.machine.tracePath, "t.txt");
    EXPECT_EQ(o.headless.machine.dumpPath, "d.bin");
    EXPECT_EQ(o.headless.machine.dumpFrom, 3u);
    EXPECT_EQ(o.headless.machine.dumpTo, 9u);
    ASSERT_TRUE(o.headless.keysGiven);
    EXPECT_EQ(o.headless.machine.keys, (std::vector<std::uint64_t>{7}));

    // The path is everything after the first "=", colon included. The two sides of the size scale
    // independently: 7680x200 is 24 times 320 across but only once 200 down.
    const auto r = parseCommandLine({"--record=a:b.mkv", "--record-size=7680x200", "--record-lossless", "--force"});
    EXPECT_EQ(r.record.path, "a:b.mkv");
    EXPECT_EQ(r.record.size, (vexil::host::PictureSize{7680, 200}));
    EXPECT_TRUE(r.record.lossless);
    EXPECT_TRUE(r.record.replace);
    EXPECT_TRUE(r.headless.machine.force);  // --force lets every output replace a file
    // With no size given the picture is 1600x1200, which is 5 times 320 by 6 times 200 and also
    // 4:3.
    EXPECT_EQ(parseCommandLine({"--record=x.mp4"}).record.size, (vexil::host::PictureSize{1600, 1200}));
    EXPECT_EQ(parseCommandLine({"--record=x.mp4"}).record.rate, vexil::host::kRefreshRate);
}

// Sizes for video sites and rates up to the display's own.
TEST(CommandLine, RecordingSizesAndRatesForVideoSites) {
    using vexil::host::FrameRate;
    using vexil::host::PictureSize;
    // One accepted size: the text after --record-size=, the two sides it must give, and whether
    // both are whole multiples of the 320x200 screen.
    struct Case {
        const char* size;
        PictureSize parsed;
        bool wholeBlocks;
    };
    // A size need not be whole blocks if its shape is 4:3 or 16:9. For 1920x1080, 1920 / 320 = 6
    // but 1080 / 200 = 5.4, so wholeBlocks() is false; 1600x1200 gives 5 and 6, so it is true.
    // 384x216 is the smallest 16:9 size with even sides that still covers 320x200.
    const Case sizes[] = {
        {"1920x1080", {1920, 1080}, false}, {"2560x1440", {2560, 1440}, false}, {"3840x2160", {3840, 2160}, false},
        {"1440x1080", {1440, 1080}, false}, {"640x480", {640, 480}, false},     {"320x240", {320, 240}, false},
        {"384x216", {384, 216}, false},     {"320x200", {320, 200}, true},      {"1600x1200", {1600, 1200}, true},
    };
    for (const Case& c : sizes) {
        const auto o = parseCommandLine({"--record=x.mp4", std::string("--record-size=") + c.size});
        EXPECT_EQ(o.record.size, c.parsed) << c.size;
        EXPECT_EQ(o.record.size.wholeBlocks(), c.wholeBlocks) << c.size;
    }
    // One accepted rate: the text after --record-fps= and the fraction it must become.
    struct Rate {
        const char* text;
        FrameRate parsed;
    };
    // Rates are kept as exact fractions, and the expected ones are in lowest terms: 59.94 is
    // 5994/100, halved to 2997/50, and 70.086 is 70086/1000, halved to 35043/500. The last row is
    // about 70.0863, so 70.086 lies just under it while 70.087, refused further down, lies just
    // over.
    const Rate rates[] = {
        {"60", {60, 1}},       {"59.94", {2997, 50}}, {"60000/1001", {60000, 1001}}, {"30", {30, 1}},
        {"0.5", {1, 2}},       {"70.086", {35043, 500}}, {"25175000/359200", {25175000 / 200, 359200 / 200}},
    };
    for (const Rate& r : rates) {
        // The --record has to be there: a rate without a recording is refused, whatever its value.
        const auto o = parseCommandLine({"--record=x.mp4", std::string("--record-fps=") + r.text});
        EXPECT_EQ(o.record.rate, r.parsed) << r.text;
    }
}

TEST(CommandLine, DesktopChoicesAreParsed) {
    // An empty list is a valid command line and gives the defaults.
    const auto defaults = parseCommandLine({});
    EXPECT_FALSE(defaults.desktop.window.fullscreen);
    EXPECT_EQ(defaults.desktop.window.scale, vexil::host::ScaleMode::Sharp);
    EXPECT_EQ(defaults.desktop.window.aspect, vexil::host::AspectMode::FourThree);
    // Full screen, scale and aspect are all set away from the defaults checked above, so an option
    // that was read but not stored would show up here.
    const auto o = parseCommandLine({"--fullscreen", "--scale=integer", "--aspect=square", "--render=surface", "--stats"});
    EXPECT_TRUE(o.desktop.window.fullscreen);
    EXPECT_EQ(o.desktop.window.scale, vexil::host::ScaleMode::Integer);
    EXPECT_EQ(o.desktop.window.aspect, vexil::host::AspectMode::Square);
    EXPECT_EQ(o.desktop.window.render, vexil::host::RenderPath::Surface);
    EXPECT_TRUE(o.desktop.stats);
    EXPECT_EQ(parseCommandLine({"--scale=nearest"}).desktop.window.scale, vexil::host::ScaleMode::Nearest);
    EXPECT_EQ(defaults.desktop.window.filter, vexil::host::PictureFilter::None);
    EXPECT_EQ(defaults.desktop.volumeDb, 0.0);
    EXPECT_FALSE(defaults.desktop.pauseOnFocusLoss);
    EXPECT_TRUE(defaults.desktop.rememberWindow);
    const auto comforts = parseCommandLine({"--filter=crt", "--volume=-7.5", "--pause-on-focus-loss", "--no-config"});
    EXPECT_EQ(comforts.desktop.window.filter, vexil::host::PictureFilter::Crt);
    // Comparing doubles for equality is sound here, because -7.5 and the other volumes in this
    // test have exact binary values.
    EXPECT_EQ(comforts.desktop.volumeDb, -7.5);
    EXPECT_TRUE(comforts.desktop.pauseOnFocusLoss);
    EXPECT_FALSE(comforts.desktop.rememberWindow);
    EXPECT_EQ(parseCommandLine({"--filter=none"}).desktop.window.filter, vexil::host::PictureFilter::None);
    // The ends of the range, with or without a sign.
    for (const auto& [text, db] : {std::pair{"-60", -60.0}, {"+12", 12.0}, {"12", 12.0}, {"0", 0.0}, {"-0.5", -0.5}}) {
        // Both ends belong to the range: -60 and +12 pass here, while -61, 12.5 and 13 are refused
        // in the tests below.
        EXPECT_EQ(parseCommandLine({std::string("--volume=") + text}).desktop.volumeDb, db) << text;
    }
    // What the command line named, which wins over the remembered window.
    EXPECT_EQ(parseCommandLine({"--scale=nearest", "--stats"}).desktop.named,
              (std::set<std::string, std::less<>>{"scale", "stats"}));
}

// A number out of range (13) and a text that is no number (quiet) get the same message, which
// quotes the value and lists what is accepted. A change to the wording of these messages has to be
// made here as well.
TEST(CommandLine, ABadVolumeOrFilterSaysWhatWouldDo) {
    const std::pair<const char*, const char*> cases[] = {
        {"--volume=13", "bad value for --volume: '13' (dB from -60 to +12, such as -6)"},
        {"--volume=quiet", "bad value for --volume: 'quiet' (dB from -60 to +12, such as -6)"},
        {"--filter=tv", "bad value for --filter: 'tv' (one of none, crt)"},
    };
    for (const auto& [arg, message] : cases) {
        try {
            parseCommandLine({arg});
            // ADD_FAILURE records the failure without leaving the test, so the remaining rows are
            // still tried.
            ADD_FAILURE() << "accepted: " << arg;
        } catch (const UsageError& e) {
            // The std::string makes this a comparison of text; two char pointers would be compared
            // by address.
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

// The help is read on an 80-column terminal: a longer line wraps into the
// next option's column.
TEST(CommandLine, TheHelpFitsEightyColumns) {
    const std::string help = vexil::host::usageText();
    std::size_t from = 0;
    // A line's length is end - from, without its newline, so exactly 80 characters pass. For
    // "ab\ncd\n" the steps are 0 to 2 and then 3 to 5, after which find returns npos and the loop
    // ends.
    for (std::size_t end; (end = help.find('\n', from)) != std::string::npos; from = end + 1) {
        EXPECT_LE(end - from, 80u) << help.substr(from, end - from);
    }
}

// The loop runs over the program's own table, so a new emulator is covered without a change here,
// and fails until the help names it.
TEST(CommandLine, EveryEmulatorOfTheTableIsAChoiceForBothMachines) {
    const std::string help = vexil::host::usageText();
    for (const vexil::host::OplEmulatorInfo& info : vexil::host::oplEmulators()) {
        const auto o = parseCommandLine({"--headless", "--opl=" + std::string(info.name)});
        EXPECT_EQ(o.headless.music.emulator, info.emulator) << info.name;
        // One --opl fills the music settings of both machines, even though --headless has already
        // chosen which of them runs.
        EXPECT_EQ(o.desktop.music.emulator, info.emulator) << info.name;
        EXPECT_NE(help.find(info.name), std::string::npos) << info.name;
    }
    try {
        parseCommandLine({"--opl=adlib"});
        ADD_FAILURE() << "--opl=adlib was taken";
    } catch (const UsageError& e) {
        // The list of choices is built from the table rather than written out, so only the form of
        // the message is fixed here.
        EXPECT_NE(std::string(e.what()).find("(one of " + vexil::host::oplEmulatorNames() + ")"), std::string::npos)
            << e.what();
    }
}

// Only the refusal and the form of its message are checked here, not which reason is given; the
// tests with exact texts do that. A new rule for refusing a line needs at least one row in this
// table.
TEST(CommandLine, BadCommandLinesAreRefusedWithAReason) {
    // Each inner list is a whole command line. Rows about a recording's values also pass
    // --record=x.mp4, because without it the line would be refused for that lack and the value
    // would prove nothing.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"--headless=1"},
        {"--keys"},
        {"--keys=5,4"},
        {"--keys="},  // no keystroke: the running phase would never end
        {"--keys=1,,2"},
        {"--keys=1000000000000"},
        {"--keys=-1"},
        {"--keys=1x"},
        {"--start-tick=65536"},
        {"--start-tick="},
        {"--start-tick=0x10"},
        {"--headless", "--headless"},
        {"--dump-from=9", "--dump-to=3"},
        {"---"},
        {"--record="},
        {"--record-size=640x400"},  // without --record
        {"--record-lossless"},
        {"--record=x.mp4", "--record-size=1601x1200"},
        {"--record=x.mp4", "--record-size=1600x1199"},
        {"--record=x.mp4", "--record-size=0x0"},
        {"--record=x.mp4", "--record-size=7980x200"},  // more than 24 times across
        {"--record=x.mp4", "--record-size=1600"},
        {"--record=x.mp4", "--record-size=1600x"},
        {"--record=x.mp4", "--record-size=+640x400"},
        {"--record=x.mp4", "--record-size=640x400x2"},
        {"--record=x.mp4", "--record-size=1921x1080"},   // neither 4:3 nor 16:9 nor whole blocks
        {"--record=x.mp4", "--record-size=1280x1024"},
        {"--record=x.mp4", "--record-size=300x225"},     // 4:3, but narrower than the screen
        {"--record=x.mp4", "--record-size=352x198"},     // 16:9, but lower than the screen
        {"--record=x.mp4", "--record-size=400x225"},     // 16:9 with an odd side
        {"--record=x.mp4", "--record-size=8000x4500"},   // beyond 7680x4800
        {"--record-fps=60"},                              // without --record
        {"--record=x.mp4", "--record-fps=0"},
        {"--record=x.mp4", "--record-fps=0.0"},
        {"--record=x.mp4", "--record-fps=70.087"},       // above the refresh rate
        {"--record=x.mp4", "--record-fps=71"},
        {"--record=x.mp4", "--record-fps=120"},
        {"--record=x.mp4", "--record-fps=sixty"},
        {"--record=x.mp4", "--record-fps=60fps"},
        {"--record=x.mp4", "--record-fps=-60"},
        {"--record=x.mp4", "--record-fps="},
        {"--record=x.mp4", "--record-fps=60."},
        {"--record=x.mp4", "--record-fps=.5"},
        {"--record=x.mp4", "--record-fps=1/0"},
        {"--record=x.mp4", "--record-fps=0/1"},
        {"--record=x.mp4", "--record-fps=99999999999999999999"},
        {"--record-gain=-6"},                             // without --record
        {"--record=x.mp4", "--record-gain=13"},
        {"--record=x.mp4", "--record-gain=loud"},
        {"--record-for=tv"},
        {"--record-for="},
        {"--record-captions"},                            // without --record
        {"--record=x.mp4", "--record-captions=yes"},
        {"--keys=1,2"},  // the virtual machine's settings need --headless
        {"--trace=t.txt"},
        {"--scale=blurry"},
        {"--scale="},
        {"--aspect=16:9"},
        {"--render=vulkan"},
        {"--fullscreen=yes"},
        {"--filter=tv"},
        {"--filter="},
        {"--volume=-61"},
        {"--volume=12.5"},
        {"--volume=loud"},
        {"--volume="},
        {"--volume=nan"},
        {"--volume=inf"},
        {"--volume=-6dB"},
        {"--volume=++3"},
        {"--volume=1e1"},
        {"--volume=.5"},
        {"--volume=5."},
        {"--volume=-"},
        {"--volume=+-3"},
        {"--volume=99999999999999999999"},
        {"--volume=-6,5"},
        {"--no-config=yes"},
    };
    for (const auto& args : bad) {
        std::string joined;
        // Puts the arguments back on one line, for the failure messages only.
        for (const auto& a : args) joined += a + " ";
        try {
            parseCommandLine(args);
            ADD_FAILURE() << "accepted: " << joined;
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()), "") << joined;
            // A newline in the message would split the report, so even a refused argument may not
            // bring one in.
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << "one line: " << joined;
        }
    }
}

}  // namespace

namespace {

// Bytes that cannot be printed appear as a backslash, an x and two lower-case hex digits, while
// printable ones such as "m" and "[2J" stay. Written raw, the newline would break the message in
// two and ESC [2J would clear the terminal.
TEST(CommandLine, MessagesShowUnprintableBytesEscapedOnOneLine) {
    try {
        // Neither "m" nor "[" is a hex digit, so \x97 and \x1b each end after two digits and stand
        // for one byte.
        vexil::host::parseCommandLine({std::string("--dump-f\x97m\n\x1b[2J")});
        FAIL() << "accepted";
    } catch (const vexil::host::UsageError& e) {
        EXPECT_EQ(std::string(e.what()), "unknown option '--dump-f\\x97m\\x0a\\x1b[2J'");
    }
}

// The web preset fills in the rate, the size and the file it was not given,
// in any order, and normalises the sound unless a gain is named.
TEST(CommandLine, TheWebPresetFillsInWhatIsNotGiven) {
    using vexil::host::FrameRate;
    using vexil::host::PictureSize;
    // The preset is enough to start a recording: it selects Record mode and supplies a file name
    // without any --record.
    const auto alone = parseCommandLine({"--record-for=web"});
    EXPECT_EQ(alone.mode, vexil::host::HostMode::Record);
    EXPECT_EQ(alone.record.path, "vexil-web.mp4");
    EXPECT_EQ(alone.record.rate, (FrameRate{60, 1}));
    EXPECT_EQ(alone.record.size, (PictureSize{1920, 1080}));
    EXPECT_TRUE(alone.record.normalise);
    EXPECT_FALSE(alone.record.gainDb);
    EXPECT_TRUE(alone.record.captions);

    // The preset stands in the middle on purpose, with size and gain before it and rate and file
    // after it. What was named must win on both sides, so the preset may not simply overwrite what
    // was read earlier.
    const auto own = parseCommandLine({"--record-size=3840x2160", "--record-gain=-3.5", "--record-for=web",
                                       "--record-fps=30", "--record=own.mkv"});
    EXPECT_EQ(own.record.path, "own.mkv");
    EXPECT_EQ(own.record.rate, (FrameRate{30, 1}));
    EXPECT_EQ(own.record.size, (PictureSize{3840, 2160}));
    // The preset alone turns normalising on; the gain of -3.5 dB named here turns it off and is
    // used instead.
    EXPECT_FALSE(own.record.normalise);
    EXPECT_EQ(own.record.gainDb, -3.5);

    // The exact recording: the refresh rate, and the song's samples as they are.
    const auto exact = parseCommandLine({"--record=x.mp4"});
    EXPECT_FALSE(exact.record.normalise);
    EXPECT_FALSE(exact.record.gainDb);
    EXPECT_FALSE(exact.record.captions);
    EXPECT_TRUE(parseCommandLine({"--record=x.mkv", "--record-captions"}).record.captions);
    // +12 is the upper end of the gain, as it is for --volume; 13 is refused in the table above.
    EXPECT_EQ(parseCommandLine({"--record=x.mp4", "--record-gain=+12"}).record.gainDb, 12.0);
    try {
        parseCommandLine({"--record-for=tv"});
        ADD_FAILURE() << "--record-for=tv was taken";
    } catch (const UsageError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "bad value for --record-for: 'tv' (web: 60 pictures a second, 1920x1080, the sound at -14 LUFS)");
    }
}

}  // namespace

namespace {

using vexil::host::parseCommandLine;
using vexil::host::SaverMode;

// The saver's ways in, as people and XScreenSaver write them; each leaves the
// sound-card check out and remembers nothing.
TEST(CommandLine, TheScreenSaversWaysIn) {
    // One way to start the saver: the arguments, the mode they select, the window number if one
    // was named, and whether sound is on. The numbers 0x1A00007 and 27262983 are the same window
    // in hex and in decimal. --root also means InWindow but carries no number, which is how it
    // differs from --window-id.
    const struct {
        std::vector<std::string> args;
        SaverMode mode;
        std::optional<std::uint64_t> window;
        bool sound;
    } cases[] = {
        {{"--screensaver"}, SaverMode::FullScreen, std::nullopt, false},
        {{"--screensaver", "--sound", "--filter=crt"}, SaverMode::FullScreen, std::nullopt, true},
        {{"--window-id=0x1A00007"}, SaverMode::InWindow, 0x1A00007, false},
        {{"--window-id=27262983"}, SaverMode::InWindow, 27262983, false},
        {{"--root"}, SaverMode::InWindow, std::nullopt, false},
        {{"-root", "--sound"}, SaverMode::InWindow, std::nullopt, true},
    };
    for (const auto& c : cases) {
        const auto o = parseCommandLine(c.args);
        EXPECT_EQ(o.desktop.saver.mode, c.mode) << c.args[0];
        EXPECT_EQ(o.desktop.saver.window, c.window) << c.args[0];
        EXPECT_EQ(o.desktop.saver.sound, c.sound) << c.args[0];
        EXPECT_FALSE(o.desktop.rememberWindow) << c.args[0];
        // Only --screensaver asks for a full screen of its own; the in-window ways leave the flag
        // false.
        EXPECT_EQ(o.desktop.window.fullscreen, c.mode == SaverMode::FullScreen) << c.args[0];
        // No row passes a word, yet the tail is two characters long: the saver modes supply the N
        // themselves. text[0] is the space that comes before it, so the letter is at index 1.
        EXPECT_EQ(o.desktop.tail.length, 2) << c.args[0] << ": the tail is ' N'";
        EXPECT_EQ(o.desktop.tail.text[1], 'N') << c.args[0];
    }
    // -root is an option only before a lone "--", and only with one dash or two.
    EXPECT_EQ(parseCommandLine({"--", "-root"}).desktop.saver.mode, SaverMode::Off);
    EXPECT_EQ(parseCommandLine({"--", "-root"}).words, std::vector<std::string>{"-root"});
    // The whole argument has to match: a test for the beginning "-root" alone would start the
    // saver here.
    EXPECT_EQ(parseCommandLine({"-rooted"}).desktop.saver.mode, SaverMode::Off);
    EXPECT_EQ(parseCommandLine({}).desktop.saver.mode, SaverMode::Off);
}

// The texts are compared in full, so each row also fixes which rule speaks. A typed "-root" is
// reported under its two-dash name, as the row with --window-id=5 shows.
TEST(CommandLine, ScreenSaverOptionsThatCannotBeMetAreRefused) {
    // For the window number, zero, a bare "0x", a sign and trailing letters without the prefix are
    // all refused. 0x20000000 is 2 to the 29th power, the first number beyond the 29 bits that an
    // X resource id may use.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--sound"}, "option '--sound' works only with --screensaver, --window-id or --root"},
        {{"--screensaver", "--root"}, "--screensaver and --root do not go together"},
        {{"--window-id=5", "-root"}, "--window-id and --root do not go together"},
        {{"--screensaver", "--headless"}, "--screensaver works only on the desktop, not on the virtual machine"},
        {{"--root", "--record=x.mp4"}, "--root works only on the desktop, not on the virtual machine"},
        {{"--screensaver", "N"},
         "--screensaver takes no words for the DOS command line (the screen saver never checks for a sound card)"},
        {{"--screensaver", "--fullscreen"}, "option '--fullscreen' does not go with --screensaver"},
        {{"--root", "--pause-on-focus-loss"}, "option '--pause-on-focus-loss' does not go with --root"},
        {{"--window-id=5", "--render=gpu"},
         "--render=gpu does not go with --window-id (a window of another program is drawn on its surface)"},
        {{"--window-id=0"}, "bad value for --window-id: '0' (an X window's number, such as 0x1a00007 or 27262983)"},
        {{"--window-id=0x"}, "bad value for --window-id: '0x' (an X window's number, such as 0x1a00007 or 27262983)"},
        {{"--window-id=-5"}, "bad value for --window-id: '-5' (an X window's number, such as 0x1a00007 or 27262983)"},
        {{"--window-id=0x20000000"},
         "bad value for --window-id: '0x20000000' (an X window's number, such as 0x1a00007 or 27262983)"},
        {{"--window-id=12ab"}, "bad value for --window-id: '12ab' (an X window's number, such as 0x1a00007 or 27262983)"},
        {{"--window-id"}, "option '--window-id' needs a value (--window-id=...)"},
        {{"--screensaver=1"}, "option '--screensaver' takes no value"},
    };
    for (const auto& [args, message] : cases) {
        try {
            parseCommandLine(args);
            ADD_FAILURE() << "accepted: " << args[0];
        } catch (const vexil::host::UsageError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

// An option that would do nothing in the mode chosen is refused with the
// reason, not silently dropped.
TEST(CommandLine, OptionsThatDoNothingInTheModeAreRefused) {
    // A command line that asks for something without effect, and the exact message it must get.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Two kinds of refusal: options that belong to the window, and options that need a companion.
    // The last row shows that the companion must be the right one: --trace also writes a file, but
    // --dump-from still needs --dump.
    const Case cases[] = {
        {{"--headless", "--volume=-6"}, "option '--volume' works only in the window, not with --headless or --record"},
        {{"--record=x.mkv", "--fullscreen"}, "option '--fullscreen' works only in the window, not with --headless or --record"},
        {{"--headless", "--scale=nearest"}, "option '--scale' works only in the window, not with --headless or --record"},
        {{"--headless", "--filter=crt"}, "--filter needs --screenshot=R:FILE or --record=FILE with --headless"},
        {{"--record=x.mp4", "--stats"}, "option '--stats' works only in the window, not with --headless or --record"},
        {{"--headless", "--no-config"}, "option '--no-config' works only in the window, not with --headless or --record"},
        {{"--headless", "--dump-to=5"}, "--dump-to needs --dump=FILE"},
        {{"--headless", "--dump-from=5", "--trace=t.txt"}, "--dump-from needs --dump=FILE"},
    };
    for (const Case& c : cases) {
        try {
            parseCommandLine(c.args);
            ADD_FAILURE() << "accepted: " << c.says;
        } catch (const vexil::host::UsageError& e) {
            EXPECT_EQ(std::string(e.what()), c.says);
        }
    }
    // Each of them where it does something.
    EXPECT_NO_THROW(parseCommandLine({"--volume=-6", "--fullscreen", "--scale=nearest", "--stats", "--no-config"}));
    // The same two bounds that are refused above pass once --dump names a file for them to limit.
    EXPECT_NO_THROW(parseCommandLine({"--headless", "--dump=d.bin", "--dump-from=3", "--dump-to=5"}));
    // The look reaches the pictures of a run on the virtual machine.
    const auto shot = parseCommandLine({"--headless", "--screenshot=5:s.png", "--filter=crt"});
    // Where --filter is stored depends on the mode: here with the virtual machine's screenshot
    // settings, for a recording in record.filter, and on the desktop with the window's settings.
    EXPECT_EQ(shot.headless.machine.screenshotFilter, vexil::host::PictureFilter::Crt);
    const auto video = parseCommandLine({"--record=v.mkv", "--filter=crt"});
    EXPECT_EQ(video.record.filter, vexil::host::PictureFilter::Crt);
    // Without the option a recording has no filter, so the Crt found above can only have come from
    // --filter.
    EXPECT_EQ(parseCommandLine({"--record=v.mkv"}).record.filter, vexil::host::PictureFilter::None);
}

}  // namespace
