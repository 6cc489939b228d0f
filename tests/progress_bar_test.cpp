// The progress line of a recording.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "progress_bar.h"

namespace {

using vexil::host::ProgressBar;

// The line is built from the arguments alone, with no clock or stream, so each case can be
// compared as a whole string.
TEST(ProgressBar, TellsFramesSpeedAndTimeLeftWithin79Columns) {
    struct Case {
        std::uint64_t done, expected;
        double multiple, secondsLeft;
        const char* line;
    };
    // In the second case 2427 of 4853 is just over half, which fills 10 of the 20 cells, and 65.4
    // s shows as 1:05. The last case shows the speed and the time held to a ceiling, as 1e12 s
    // would be 16666666666 minutes; the text is then cut after the colon, at exactly 79
    // characters.
    const Case cases[] = {
        {0, 4853, 0.0, 0.0, "recording [....................]   0%  0/4853 frames  0.0x  0:00 left"},
        {2427, 4853, 5.74, 65.4, "recording [##########..........]  50%  2427/4853 frames  5.7x  1:05 left"},
        {4853, 4853, 6.0, 0.0, "recording [####################] 100%  4853/4853 frames  6.0x  0:00 left"},
        // A script that runs longer than it seemed: the bar stays full.
        {5000, 4853, 6.0, 0.0, "recording [####################] 100%  5000/5000 frames  6.0x  0:00 left"},
        // The longest run a script can make, at an absurd speed.
        {1, 4294967295u, 1e7, 1e12,
         "recording [....................]   0%  1/4294967295 frames  99999.0x  16666666:"},
    };
    for (const Case& c : cases) {
        const std::string line = ProgressBar::line(c.done, c.expected, c.multiple, c.secondsLeft);
        EXPECT_EQ(line, c.line);
        EXPECT_LE(line.size(), ProgressBar::kMaxColumns);
    }
}

TEST(ProgressBar, EscapeCodesOnlyWhereTheTerminalTakesThem) {
    // A terminal of our own, so that the answer does not hang on how the
    // tests were started.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // The other end can be opened only after grantpt and unlockpt, in this order. O_NOCTTY on both
    // opens keeps the pair from becoming the controlling terminal of the test process.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    struct Case {
        int fd;
        const char* term;
        ProgressBar::Terminal want;
    };
    // The descriptor decides first: a pipe gives None even with a capable terminal name. On a
    // terminal, an empty or null name counts as Plain, like "dumb".
    const Case cases[] = {
        {terminal, "xterm-256color", ProgressBar::Terminal::Ansi},
        {terminal, "linux", ProgressBar::Terminal::Ansi},
        {terminal, "dumb", ProgressBar::Terminal::Plain},
        {terminal, "", ProgressBar::Terminal::Plain},
        {terminal, nullptr, ProgressBar::Terminal::Plain},
        {pipeEnds[1], "xterm-256color", ProgressBar::Terminal::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vexil::host::terminalKind(c.fd, c.term), c.want) << (c.term ? c.term : "(unset)") << " on " << c.fd;
    }
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    close(terminal);
    close(master);
}

TEST(ProgressBar, RedrawsInPlaceAndEndsItsLine) {
    using T = ProgressBar::Terminal;
    // A shorter line covers what the longer one left: with spaces where
    // escape codes would show as text.
    EXPECT_EQ(ProgressBar::redraw("abc", 5, T::Plain), "\rabc  ");
    // Six characters already cover the old five, so the padding stops at zero.
    EXPECT_EQ(ProgressBar::redraw("abcdef", 5, T::Plain), "\rabcdef");
    EXPECT_EQ(ProgressBar::redraw("abc", 5, T::Ansi), "\rabc\033[K");

    for (const T terminal : {T::Plain, T::Ansi, T::None}) {
        std::FILE* out = std::tmpfile();
        {
            // The inner scope ends the bar's life before its stream is read and closed.
            ProgressBar bar(out, terminal, 4853, 1.0 / 70);
            bar.update(0);
            // Finishing right after the first update must still put the full count on the line,
            // however little time has passed.
            bar.finish(4853);
        }
        // A stream that was written needs a reposition before it can be read.
        std::rewind(out);
        std::string text;
        // An int keeps EOF apart from a byte of 0xFF.
        for (int c; (c = std::fgetc(out)) != EOF;) text.push_back(static_cast<char>(c));
        std::fclose(out);
        if (terminal == T::None) {
            EXPECT_EQ(text, "");
            continue;
        }
        ASSERT_GT(text.size(), 2u);
        EXPECT_EQ(text.front(), '\r');
        EXPECT_EQ(text.back(), '\n') << "the line ends before anything else is printed";
        // None has left the loop by now, so this demands an escape code for Ansi and forbids it
        // for Plain.
        EXPECT_EQ(text.find('\033') == std::string::npos, terminal == T::Plain) << text;
        EXPECT_NE(text.find("100%  4853/4853 frames"), std::string::npos) << text;
    }
}

}  // namespace
