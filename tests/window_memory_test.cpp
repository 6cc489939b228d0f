// The remembered window: its file's text both ways, where it lives, and how
// a broken one is told of and left alone.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "window_memory.h"

namespace {

using vexil::host::AspectMode;
using vexil::host::PictureFilter;
using vexil::host::ScaleMode;
using vexil::host::WindowMemory;

// A private XDG_CONFIG_HOME: the tests never touch the real home's files.
class ConfigFolder {
public:
    // mkdtemp replaces the X's in place, so the name has to be a writable array and not a string
    // literal; root_ keeps its own copy once the array is gone.
    ConfigFolder() {
        char name[] = "/tmp/vexil-config-XXXXXX";
        root_ = mkdtemp(name);
    }
    // The error_code overload keeps a failed removal from throwing out of a destructor; the result
    // is dropped because no test depends on it.
    ~ConfigFolder() {
        std::error_code gone;
        std::filesystem::remove_all(root_, gone);
    }
    const std::string& root() const { return root_; }
    // With no home folder passed, the path can only come from root_, as root_/vexil/vexil.conf.
    // Asking for it creates nothing: a test that writes there itself has to make the vexil folder
    // first.
    std::string file() const { return vexil::host::windowMemoryPath(root_.c_str(), nullptr); }
    // The names come in the order readdir gives them, unsorted, so a comparison with a longer list
    // would need sorting first. A folder that cannot be opened gives an empty list.
    std::vector<std::string> entries(const std::string& dir) const {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            while (const dirent* e = readdir(d)) {
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.emplace_back(e->d_name);
            }
            closedir(d);
        }
        return names;
    }

private:
    std::string root_;
};

// The stream is a temporary, closed at the end of the statement, so the text is in the file before
// the next line reads it. Binary mode keeps bytes such as CR and NUL as given, and an existing
// file is cut to the new text.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Each field gets a value, so one lost on the way through the file shows up in a comparison. x is
// negative because a window may stand partly off the left edge, and its sign has to survive.
WindowMemory everything() {
    WindowMemory m;
    m.width = 1234;
    m.height = 701;
    m.x = -40;
    m.y = 2000;
    m.fullscreen = true;
    m.scale = ScaleMode::Integer;
    m.aspect = AspectMode::Square;
    m.filter = PictureFilter::Crt;
    return m;
}

TEST(WindowMemory, WhatIsWrittenReadsBackTheSame) {
    // Only three fields are set here: the others have to come back unset, not filled in with a
    // default.
    WindowMemory partial;
    partial.width = 160;
    partial.height = 100;
    partial.filter = PictureFilter::None;
    WindowMemory windowed = everything();
    windowed.fullscreen = false;
    windowed.scale = ScaleMode::Nearest;
    windowed.aspect = AspectMode::FourThree;
    // Between them the entries cover fullscreen both ways, two values of each picture setting, and
    // a memory with nothing set at all.
    for (const WindowMemory& m : {everything(), partial, windowed, WindowMemory{}}) {
        const std::string text = vexil::host::formatWindowMemory(m);
        EXPECT_EQ(vexil::host::parseWindowMemory(text), m) << text;
    }
    // As a person may write it: comments, spaces, CRLF, no newline at the end.
    const WindowMemory typed =
        vexil::host::parseWindowMemory("# mine\r\n\n  width=1024 \r\n\theight =  768\r\n# fullscreen = yes\nfilter = crt");
    // fullscreen stays unset in the expected value, since its line is commented out; filter is
    // expected although its line has no newline after it.
    WindowMemory expected;
    expected.width = 1024;
    expected.height = 768;
    expected.filter = PictureFilter::Crt;
    EXPECT_EQ(typed, expected);
}

TEST(WindowMemory, ABrokenFileIsRefusedInOneLineThatNamesTheLine) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"width = 159\n", "line 1: bad width '159' (a whole number from 160 to 16384)"},
        {"# ok\nheight = 16385\n", "line 2: bad height"},
        {"width = 9x\n", "line 1: bad width '9x'"},
        {"x = 40000\n", "line 1: bad x"},
        {"y =\n", "line 1: bad y ''"},
        {"fullscreen = 1\n", "line 1: bad fullscreen '1' (yes or no)"},
        {"scale = soft\n", "line 1: bad scale 'soft' (one of sharp, nearest, integer)"},
        {"aspect = 16:9\n", "line 1: bad aspect"},
        {"filter = tv\n", "line 1: bad filter 'tv' (one of none, crt)"},
        {"width = 960\n\ncolour = green\n", "line 3: unknown key 'colour'"},
        {"width 960\n", "line 1: 'width 960' is not key = value"},
        {"width = 960\nwidth = 800\n", "line 2: 'width' given twice"},
        {"filter = crt\x1b[2J\n", "line 1: bad filter 'crt\\x1b[2J'"},
    };
    // ADD_FAILURE notes an accepted text and lets the loop go on, so one run reports each case
    // that fails. An exception of another type is not caught here and fails the test.
    for (const Case& c : cases) {
        try {
            vexil::host::parseWindowMemory(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const vexil::host::WindowMemoryError& e) {
            const std::string what = e.what();
            // The expected text is looked for anywhere in the message, which lets a case give only
            // the part it cares about.
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
        }
    }
}

TEST(WindowMemory, LivesUnderXdgConfigHomeOrElseTheHomesConfigFolder) {
    EXPECT_EQ(vexil::host::windowMemoryPath("/x/cfg", "/home/u"), "/x/cfg/vexil/vexil.conf");
    EXPECT_EQ(vexil::host::windowMemoryPath(nullptr, "/home/u"), "/home/u/.config/vexil/vexil.conf");
    // An empty or relative XDG_CONFIG_HOME counts as not set, and the home folder is used instead.
    // When that is missing or relative too, the path is empty, meaning there is nowhere to keep
    // the file.
    EXPECT_EQ(vexil::host::windowMemoryPath("", "/home/u"), "/home/u/.config/vexil/vexil.conf");
    EXPECT_EQ(vexil::host::windowMemoryPath("cfg", "/home/u"), "/home/u/.config/vexil/vexil.conf");  // not absolute
    EXPECT_EQ(vexil::host::windowMemoryPath(nullptr, nullptr), "");
    EXPECT_EQ(vexil::host::windowMemoryPath(nullptr, "relative"), "");
}

TEST(WindowMemory, IsSavedWholeIntoAFolderMadeForItAndLoadedBack) {
    ConfigFolder folder;
    // Neither the file nor its vexil folder exists yet, so this load sees a first run and the save
    // below has to make the folder itself.
    const auto missing = vexil::host::loadWindowMemory(folder.file());
    EXPECT_EQ(missing.memory, WindowMemory{});
    EXPECT_EQ(missing.problem, "");  // nothing remembered yet is no problem

    vexil::host::saveWindowMemory(folder.file(), everything());
    const auto loaded = vexil::host::loadWindowMemory(folder.file());
    EXPECT_EQ(loaded.problem, "");
    EXPECT_EQ(loaded.memory, everything());
    // A second save replaces the file and leaves no temporary beside it.
    WindowMemory small;
    // Only the width is set, so any field of everything() that survived the second save would make
    // the comparison below fail.
    small.width = 320;
    vexil::host::saveWindowMemory(folder.file(), small);
    EXPECT_EQ(vexil::host::loadWindowMemory(folder.file()).memory, small);
    EXPECT_EQ(folder.entries(folder.root() + "/vexil"), std::vector<std::string>{"vexil.conf"});
}

TEST(WindowMemory, ABrokenOrUnreadableFileGivesOneLineAndNothingRemembered) {
    ConfigFolder folder;
    // No save runs before the files are written by hand here, so the folder has to be made first.
    mkdir((folder.root() + "/vexil").c_str(), 0755);
    struct Case {
        std::string text;
        const char* says;
    };
    // The 70000 characters are over the limit of 65536 and would otherwise be one harmless comment
    // line, so only the length can refuse them. The last text is built with its length, 14,
    // because a plain C string would end at the NUL and leave "width = 9".
    const Case cases[] = {
        {"width = 960\nscale = blurry\n", "line 2: bad scale 'blurry'"},
        {std::string(70000, '#'), "longer than 64 KiB"},
        {std::string("width = 9\0 60\n", 14), "line 1: bad width '9\\x00 60'"},
    };
    for (const Case& c : cases) {
        writeText(folder.file(), c.text);
        const auto loaded = vexil::host::loadWindowMemory(folder.file());
        EXPECT_EQ(loaded.memory, WindowMemory{}) << c.says;
        EXPECT_NE(loaded.problem.find(c.says), std::string::npos) << loaded.problem;
        EXPECT_EQ(loaded.problem.find('\n'), std::string::npos) << loaded.problem;
    }
    // A folder where the file should be cannot be read.
    unlink(folder.file().c_str());
    // The unlink comes first because mkdir fails on a name that exists. A folder fails to read
    // even for root, whom a file without read permission would not stop.
    mkdir(folder.file().c_str(), 0755);
    const auto folderInstead = vexil::host::loadWindowMemory(folder.file());
    EXPECT_EQ(folderInstead.memory, WindowMemory{});
    EXPECT_NE(folderInstead.problem.find("cannot read it"), std::string::npos) << folderInstead.problem;
}

// A pipe where the file should be (or a link to one) would wait for a writer
// forever, before any window opens; a device might do anything on open.
TEST(WindowMemory, OnlyAPlainFileIsReadAndAPipeIsRefusedWithoutWaiting) {
    ConfigFolder folder;
    mkdir((folder.root() + "/vexil").c_str(), 0755);
    const std::string pipe = folder.root() + "/vexil/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    // The link's target "pipe" is relative, so it is looked up in the link's own folder, where the
    // pipe was made above. An ASSERT inside a lambda leaves only the lambda, not the test.
    const Case cases[] = {
        {"a pipe", [&] { ASSERT_EQ(mkfifo(folder.file().c_str(), 0644), 0); }},
        {"a link to a pipe", [&] { ASSERT_EQ(symlink("pipe", folder.file().c_str()), 0); }},
        {"a private full device", [&] { ASSERT_EQ(mknod(folder.file().c_str(), S_IFCHR | 0644, makedev(1, 7)), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case's entry has to go first, as mkfifo, symlink and mknod all fail on a name
        // that exists. On the first pass there is nothing to remove, and the failure does no harm.
        unlink(folder.file().c_str());
        if (std::string(c.what) == "a private full device" && geteuid() != 0) continue;  // only root makes devices
        c.make();
        // The load runs on its own thread so that a blocked open can be noticed. Without
        // launch::async the call might be deferred, and wait_for would then report that instead of
        // ready.
        auto reading = std::async(std::launch::async, [&] { return vexil::host::loadWindowMemory(folder.file()); });
        // The future's destructor waits for its thread, so leaving through FAIL with the reader
        // still blocked would hang the test. Opening the pipe for writing lets the reader's open
        // return, and closing it again gives the reader its end of file.
        if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let the reader go: a writer that comes and goes.
            close(open(folder.file().c_str(), O_WRONLY | O_NONBLOCK));
            FAIL() << "loadWindowMemory waited on " << c.what;
        }
        const auto loaded = reading.get();
        EXPECT_EQ(loaded.memory, WindowMemory{});
        // The link to a pipe gets the same message as the pipe, so it is the link's target that is
        // judged and not the link.
        EXPECT_EQ(loaded.problem, "cannot read it: that is a pipe, device or socket, not a plain file");
    }
    // A link to a plain file is read: a dotfile manager keeps it elsewhere.
    unlink(folder.file().c_str());
    writeText(folder.root() + "/vexil/kept", "width = 960\n");
    ASSERT_EQ(symlink("kept", folder.file().c_str()), 0);
    const auto linked = vexil::host::loadWindowMemory(folder.file());
    EXPECT_EQ(linked.problem, "");
    EXPECT_EQ(linked.memory.width, 960);
}

// The file rewritten at close keeps the mode someone gave it.
TEST(WindowMemory, TheRewrittenFileKeepsItsMode) {
    ConfigFolder folder;
    WindowMemory small;
    small.width = 640;
    vexil::host::saveWindowMemory(folder.file(), small);
    // 0444 takes the write permission from the file itself, yet the save has to succeed and leave
    // the file read-only again.
    for (const mode_t mode : {0600, 0640, 0444}) {
        ASSERT_EQ(chmod(folder.file().c_str(), mode), 0);
        // The width goes 641, 642, 643, so a save that quietly did nothing would be caught by the
        // load below.
        small.width = *small.width + 1;
        vexil::host::saveWindowMemory(folder.file(), small);
        struct stat info {};
        ASSERT_EQ(stat(folder.file().c_str(), &info), 0);
        // The mask drops the file type from st_mode and keeps the permission bits with setuid,
        // setgid and sticky.
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_EQ(vexil::host::loadWindowMemory(folder.file()).memory, small);
    }
}

TEST(WindowMemory, ASaveThatCannotBeMadeSaysWhyInOneLine) {
    ConfigFolder folder;
    // XDG_CONFIG_HOME names a plain file: no folder can be made under it.
    writeText(folder.root() + "/plain", "");
    // The path runs through a plain file, so making the folder fails for root as well, which a
    // folder without write permission would not ensure.
    const std::string path = vexil::host::windowMemoryPath((folder.root() + "/plain").c_str(), nullptr);
    try {
        vexil::host::saveWindowMemory(path, everything());
        ADD_FAILURE() << "saved under a plain file";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("cannot make " + folder.root() + "/plain/vexil"), std::string::npos) << what;
        EXPECT_EQ(what.find('\n'), std::string::npos);
    }
    // The same under a name with a line break: still one line, the break shown.
    writeText(folder.root() + "/pl\nain", "");
    try {
        vexil::host::saveWindowMemory(vexil::host::windowMemoryPath((folder.root() + "/pl\nain").c_str(), nullptr),
                                      everything());
        ADD_FAILURE() << "saved under a plain file";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("cannot make " + folder.root() + "/pl\\x0aain/vexil: "), std::string::npos) << what;
        EXPECT_EQ(what.find('\n'), std::string::npos);
    }
    // A folder in the way of the rename: the temporary goes again.
    mkdir((folder.root() + "/vexil").c_str(), 0755);
    mkdir(folder.file().c_str(), 0755);
    // With an entry inside, the folder in the way cannot be cleared by a simple rmdir either.
    writeText(folder.file() + "/keep", "");
    EXPECT_THROW(vexil::host::saveWindowMemory(folder.file(), everything()), std::runtime_error);
    // The one name left is the folder itself; a temporary left by the failed save would be a
    // second entry.
    EXPECT_EQ(folder.entries(folder.root() + "/vexil"), std::vector<std::string>{"vexil.conf"});
}

TEST(WindowMemory, TheCommandLineWinsOverWhatWasRemembered) {
    vexil::host::DesktopSettings settings;
    settings.window.scale = ScaleMode::Nearest;
    settings.window.filter = PictureFilter::None;
    // named lists the options given on the command line, and those fields keep their value.
    // "stats" has no remembered field and must not disturb the rest. Aspect and fullscreen are not
    // named, so they come from the memory.
    settings.named = {"scale", "filter", "stats"};
    vexil::host::applyWindowMemory(everything(), settings);
    EXPECT_EQ(settings.window.scale, ScaleMode::Nearest);
    EXPECT_EQ(settings.window.filter, PictureFilter::None);
    EXPECT_EQ(settings.window.aspect, AspectMode::Square);
    EXPECT_TRUE(settings.window.fullscreen);
    EXPECT_EQ(settings.window.width, 1234);  // the size and place have no options
    EXPECT_EQ(settings.window.y, 2000);
    vexil::host::DesktopSettings full;
    full.window.fullscreen = true;
    full.named = {"fullscreen"};
    // The other direction: a remembered "no" is a set value, not a missing one, and still must not
    // undo the fullscreen that was asked for.
    WindowMemory windowed;
    windowed.fullscreen = false;
    vexil::host::applyWindowMemory(windowed, full);
    EXPECT_TRUE(full.window.fullscreen);
}

}  // namespace
